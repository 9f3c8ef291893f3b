#pragma once

#include "features/accounting/data/statement.h"

#include <QObject>

#include <optional>

// The date range of contact statements: one for the whole application, so a
// range chosen on one contact still applies on the next until it is cleared.
class StatementRangeState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<StatementDateRange>& range() const { return m_range; }
    void setRange(const std::optional<StatementDateRange>& range);

signals:
    void changed();

private:
    std::optional<StatementDateRange> m_range;
};
