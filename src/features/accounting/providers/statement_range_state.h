#pragma once

#include "features/accounting/data/statement.h"

#include <QObject>
#include <QString>

#include <optional>

// The date range of contact statements: one for the whole application, so a
// range chosen on one contact still applies on the next until it is cleared.
class StatementRangeState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<StatementDateRange>& range() const { return m_range; }
    // "start - end" in the dates' format, or `none` while no range is chosen.
    QString label(const QString& none) const;
    void setRange(const std::optional<StatementDateRange>& range);

signals:
    void changed();

private:
    std::optional<StatementDateRange> m_range;
};
