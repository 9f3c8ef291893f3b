/*
 * Builds a calendar dialog for one date and returns while it is still open. The choice comes later
 * through the callback, so whatever that callback refers to must still exist when a day is picked.
 */
#include "features/accounting/ui/widgets/voucher_date_dialog.h"

#include "features/accounting/data/accounting_texts.h"
#include "shared/widgets/data_label.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QVBoxLayout>

namespace {

// The first day the calendar offers.
const QDate firstPickableDay(2020, 1, 1);

} // namespace

void openVoucherDateDialog(QWidget* parent, QDate current, std::function<void(QDate)> picked) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setWindowTitle(texts.voucherDate);
    // The dialog is made anew on each call and deletes itself on closing, so repeated openings do
    // not pile up under the parent.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(dataLabel(texts.voucherDate, dialog, TextRole::subheading));
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setMinimumDate(firstPickableDay);
    calendar->setMaximumDate(QDate::currentDate().addDays(365));
    calendar->setSelectedDate(current);
    layout->addWidget(calendar);
    const auto take = [dialog, picked = std::move(picked)](QDate day) {
        // The date is handed over before the dialog closes, so the callback runs with the dialog
        // still there.
        picked(day);
        dialog->accept();
    };
    QObject::connect(calendar, &QCalendarWidget::clicked, dialog, take);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, take);
    dialog->open();
}
