#pragma once

#include "features/finance/data/fixed_asset.h"

#include <QObject>

#include <optional>

// The fixed-asset screen's status filter (none for all), kept while the
// application runs.
class AssetListState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<AssetStatus>& status() const { return m_status; }
    void setStatus(const std::optional<AssetStatus>& status) {
        if (status == m_status)
            return;
        m_status = status;
        emit changed();
    }

signals:
    void changed();

private:
    std::optional<AssetStatus> m_status;
};
