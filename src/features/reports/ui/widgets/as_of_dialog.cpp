/*
 * Asks for a single day in a modal dialog and hands it back once the user confirms. Closing the
 * dialog in another way gives no value, so callers can keep their present day.
 */
#include "features/reports/ui/widgets/as_of_dialog.h"

#include "features/reports/ui/report_texts.h"
#include "shared/widgets/date_range_dialog.h"
#include "shared/widgets/l_button.h"

#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>

std::optional<QDate> AsOfDialog::pick(QWidget* parent, const QDate& current, const QDate& today) {
    const ReportTexts& texts = ReportTexts::current();
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("asOfDialog"));
    dialog.setWindowTitle(texts.asOfDate);
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QDateEdit(&dialog);
    edit->setObjectName(QStringLiteral("asOfDate"));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    // The range is set before the day, so a `current` outside it is moved to the nearer end.
    edit->setDateRange(DateRangeDialog::earliest, today);
    edit->setDate(current);
    layout->addWidget(edit);
    auto* confirm = addDialogButtons(dialog, *layout, texts.cancel, texts.asOfDate);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->date();
}
