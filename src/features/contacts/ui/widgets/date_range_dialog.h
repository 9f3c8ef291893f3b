#pragma once

#include "features/contacts/data/contact_statement_repository.h"

#include <QDialog>

#include <optional>

class QDateEdit;

// Picks a statement's range of days between 1 January 2020 and today, with
// the current range preselected; the end never comes before the start.
class DateRangeDialog : public QDialog {
    Q_OBJECT

public:
    static const QDate earliest;

    DateRangeDialog(const std::optional<StatementDateRange>& current, QWidget* parent = nullptr);

    StatementDateRange range() const;

    // The confirmed range, or none when the dialog was dismissed.
    static std::optional<StatementDateRange> pick(QWidget* parent,
                                                  const std::optional<StatementDateRange>& current);

private:
    QDateEdit* m_start = nullptr;
    QDateEdit* m_end = nullptr;
};
