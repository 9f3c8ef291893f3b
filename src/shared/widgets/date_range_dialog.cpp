/*
 * Asks for a start and an end day in a modal dialog. The two date fields hold the only state: the
 * constructor limits and fills them, a signal keeps the end's lower limit at the start, and pick
 * reads them back after confirmation.
 */
#include "shared/widgets/date_range_dialog.h"

#include "core/l10n/shell_screen_texts.h"
#include "core/utils/log_categories.h"
#include "shared/widgets/l_button.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

const QDate DateRangeDialog::earliest{2020, 1, 1};

DateRangeDialog::DateRangeDialog(const std::optional<DayRange>& current, QWidget* parent,
                                 const QDate& givenToday)
    : QDialog(parent) {
    const ShellScreenTexts& texts = ShellScreenTexts::current();
    setObjectName(QStringLiteral("dateRangeDialog"));
    setWindowTitle(texts.dateRange);
    const QDate today = givenToday.isValid() ? givenToday : QDate::currentDate();
    const auto dateEdit = [this, today](const QString& name, const QDate& value) {
        auto* edit = new QDateEdit(this);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        // The limits come before the value, so a preselected day outside them is moved to the
        // nearest limit.
        edit->setDateRange(earliest, today);
        edit->setDate(value);
        return edit;
    };
    m_start = dateEdit(QStringLiteral("rangeStart"), current ? current->start : today);
    m_end = dateEdit(QStringLiteral("rangeEnd"), current ? current->end : today);
    // The connection below reacts only to later changes, so the first limit is set by hand. Moving
    // the start from 3 to 10 May with the end on 7 May pulls the end to 10 May.
    m_end->setMinimumDate(m_start->date());
    connect(m_start, &QDateEdit::dateChanged, m_end, &QDateEdit::setMinimumDate);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(texts.startDate, m_start);
    form->addRow(texts.endDate, m_end);
    layout->addLayout(form);
    auto* confirm = addDialogButtons(*this, *layout, texts.cancel, texts.confirm);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

DayRange DateRangeDialog::range() const {
    return {m_start->date(), m_end->date()};
}

std::optional<DayRange>
DateRangeDialog::pick(QWidget* parent, const std::optional<DayRange>& current, const QDate& today) {
    DateRangeDialog dialog(current, parent, today);
    // Dismissing gives no range, which callers can tell from confirming an unchanged one.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    qCDebug(lcUi) << "date range picked" << dialog.range().start << dialog.range().end;
    return dialog.range();
}
