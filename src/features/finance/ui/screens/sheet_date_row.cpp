/*
 * Adds a caption and a button showing a date to a sheet; pressing the button opens a calendar, and
 * the day chosen there is written to the date shared with the caller.
 */
#include "features/finance/ui/screens/sheet_date_row.h"

#include "core/utils/formatters.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/master_sheet.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton* addDateRow(MasterSheet* sheet, const SheetDateRow& row) {
    sheet->addRow(dataLabel(row.label, sheet, TextRole::body, look::Tone::muted));
    auto* button = new QPushButton(Formatters::date(*row.date), sheet);
    button->setObjectName(row.buttonName);
    look::setComponent(button, look::Component::field);
    sheet->addRow(button);
    // Captures row by value, because the caller's struct may be a temporary that is gone before
    // the first click.
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet, button, row] {
        auto* dialog = new QDialog(sheet);
        dialog->setObjectName(row.pickerName);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(dialog);
        auto* calendar = new QCalendarWidget(dialog);
        calendar->setMinimumDate(QDate(2000, 1, 1));
        calendar->setMaximumDate(row.latest);
        calendar->setSelectedDate(row.date->date());
        layout->addWidget(calendar);
        // Stores the day at midnight, so 14:30 becomes 00:00, and does so before calling chosen(),
        // which can therefore read the new date. Closing the dialog otherwise changes nothing.
        const auto choose = [dialog, button, row](QDate day) {
            *row.date = QDateTime(day, QTime(0, 0));
            if (row.chosen)
                row.chosen();
            button->setText(Formatters::date(*row.date));
            dialog->accept();
        };
        QObject::connect(calendar, &QCalendarWidget::clicked, dialog, choose);
        QObject::connect(calendar, &QCalendarWidget::activated, dialog, choose);
        dialog->open();
    });
    return button;
}
