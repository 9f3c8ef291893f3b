#pragma once

#include "features/orders/data/refund_item.h"

#include <QObject>

#include <optional>

// What the refund screen keeps beyond one opening: the reason chosen last
// (offered again for the next order) and whether a refund is being recorded.
class RefundState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<RefundReason> reason() const { return m_reason; }
    void setReason(std::optional<RefundReason> reason);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);

signals:
    void changed();

private:
    std::optional<RefundReason> m_reason;
    bool m_loading = false;
};
