/*
 * Builds the action sheet of a sold or purchased line and the dialog that corrects it. A sheet's
 * rows dismiss it and run their action; the edit row opens a ServerLineDialog with a callback that
 * asks the repository to change that line. The dialog checks its fields in save(), sends the
 * numbers through that callback and, on success, closes and calls onCorrected so the caller can
 * refresh. The repository is held by reference, so it must outlive the sheet and the dialog.
 */
#include "features/reports/server/ui/server_line_dialog.h"

#include "core/utils/formatters.h"

#include "core/data/figure_bounds.h"
#include "core/utils/bound_task.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "core/utils/stock_units.h"
#include "features/reports/server/data/server_report_texts.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

// A quantity or price in its shortest decimal form, never in exponent form.
QString shortDecimal(double value) {
    return stockUnits::text(value);
}

QLineEdit* numberEdit(const QString& text, const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    // The hint only suggests an on-screen keyboard. Other text can still be typed or pasted, so
    // save() parses the field itself.
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return edit;
}

// Takes no room while hidden; save() fills and shows it when its field is refused or the request
// fails.
QLabel* ruleLabel(const QString& name, QWidget* parent) {
    QLabel* label = dataLabel(QString(), parent, TextRole::caption, look::Tone::error);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->hide();
    return label;
}

LButton* sheetRow(LBottomSheet* sheet, const QString& name, const QString& icon,
                  const QString& label, const QString& detail) {
    auto* button = new LButton(detail.isEmpty() ? label : label + QStringLiteral("\n") + detail,
                               LButtonVariant::text, sheet->panel());
    button->setObjectName(name);
    button->setIconName(icon);
    button->setFullWidth(true);
    sheet->contentLayout()->addWidget(button);
    return button;
}

// The sheet's frame: the line's product as its title, then the rows.
LBottomSheet* lineSheet(QWidget* host, const QString& productName) {
    auto* sheet = new LBottomSheet(
        host, {.initial = 0.5, .smallest = 0.3, .largest = 0.9, .fitContent = true});
    sheet->setObjectName(QStringLiteral("lineActions"));
    QLabel* title = dataLabel(productName, sheet->panel(), TextRole::heading);
    title->setAlignment(Qt::AlignCenter);
    sheet->contentLayout()->addWidget(title);
    return sheet;
}

void addRow(LBottomSheet* sheet, const QString& name, const QString& icon, const QString& label,
            const QString& detail, std::function<void()> action) {
    LButton* row = sheetRow(sheet, name, icon, label, detail);
    QObject::connect(row, &QPushButton::clicked, sheet, [sheet, action = std::move(action)] {
        // The sheet goes first, so a dialog opened by the action does not come up over it.
        sheet->dismiss();
        action();
    });
}

void addLockedRow(LBottomSheet* sheet, const QString& text) {
    LButton* row = sheetRow(sheet, QStringLiteral("lockedRow"), QStringLiteral("lock"), text, {});
    // A disabled button emits no click, and none is connected: the row only states why the line
    // cannot be corrected.
    row->setEnabled(false);
}

// Why a line offers no correction: its document's state, or a number of the
// line that could not be read.
QString lockedText(const QString& unreadable, const QString& locked) {
    // An unreadable number takes precedence over the document's state: a line that is both locked
    // and unreadable names the number.
    return unreadable.isEmpty() ? locked
                                : ServerReportTexts::current().unreadableLine.arg(unreadable);
}

} // namespace

ServerLineDialog::ServerLineDialog(QWidget* host, const QString& title, double quantity,
                                   std::optional<double> unitPrice, Send send,
                                   std::function<void()> onCorrected)
    : QDialog(host)
    , m_host(host)
    , m_send(std::move(send))
    , m_onCorrected(std::move(onCorrected)) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    setObjectName(QStringLiteral("lineCorrectionDialog"));
    setWindowTitle(title);
    // Closing deletes the dialog, also on cancel, so its openers keep no pointer and save()
    // watches it through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    QLabel* heading = dataLabel(title, this, TextRole::heading);
    layout->addWidget(heading);
    layout->addWidget(dataLabel(texts.quantity, this, TextRole::label));
    m_quantity = numberEdit(shortDecimal(quantity), QStringLiteral("quantityField"), this);
    layout->addWidget(m_quantity);
    m_quantityError = ruleLabel(QStringLiteral("quantityError"), this);
    layout->addWidget(m_quantityError);
    // Without a price the field and its error label are never made; m_price staying null is what
    // tells save() to skip the price check.
    if (unitPrice) {
        layout->addWidget(dataLabel(texts.unitPrice, this, TextRole::label));
        m_price = numberEdit(shortDecimal(*unitPrice), QStringLiteral("priceField"), this);
        layout->addWidget(m_price);
        m_priceError = ruleLabel(QStringLiteral("priceError"), this);
        layout->addWidget(m_priceError);
    }
    m_error = ruleLabel(QStringLiteral("dialogError"), this);
    layout->addWidget(m_error);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new LButton(texts.cancel, LButtonVariant::text, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    m_save = new LButton(texts.save, LButtonVariant::primary, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    buttons->addWidget(m_save);
    layout->addLayout(buttons);
}

void ServerLineDialog::save() {
    const ServerReportTexts& texts = ServerReportTexts::current();
    // Above zero (or zero and more for a price), and within the bound of a
    // quantity or an amount: a figure beyond it is refused naming its field.
    const auto checked = [](QLabel* error, const std::optional<double>& value, bool inSign,
                            const QString& rule, double bound, const QString& field) {
        // The missing value is tested first, since refusalOf() needs a number. A quantity of 0
        // parses but fails its sign test and gets the rule; 2 goes on to the bound check, and an
        // empty refusal means accepted.
        const QString refusal =
            !value || !inSign
                ? rule
                : figure_bounds::refusalOf(*value, bound, figure_bounds::Sign::any, field);
        error->setText(refusal);
        // Set on every save, so an error from the last attempt disappears once the field is right.
        error->setVisible(!refusal.isEmpty());
        return refusal.isEmpty();
    };
    const std::optional<double> quantity = parseUserNumber(m_quantity->text());
    const bool quantityOk =
        checked(m_quantityError, quantity, quantity && *quantity > 0, texts.quantityRule,
                stockUnits::largestQuantity, texts.quantity);
    // Stays 0 for a sold line, so *price below is valid without a price field; the sold line's
    // callback ignores the second number.
    std::optional<double> price = 0.0;
    bool priceOk = true;
    if (m_price) {
        price = parseUserNumber(m_price->text());
        priceOk = checked(m_priceError, price, price && *price >= 0, texts.priceRule,
                          money::largestAmount, texts.unitPrice);
    }
    // Both checks have run by now, so two wrong fields show their errors together.
    if (!quantityOk || !priceOk)
        return;
    m_error->hide();
    m_save->setLoading(true);
    // Disabled until the answer, so a second click cannot send the same correction again.
    m_save->setEnabled(false);
    // Bound to the screen: a correction confirmed after the dialog was closed
    // still reloads the report.
    QPointer<ServerLineDialog> dialog(this);
    bindTask(
        m_host, m_send(*quantity, *price),
        [dialog, onCorrected = m_onCorrected] {
            // The dialog may have been cancelled while the request ran; the QPointer is null then
            // and only the callback runs.
            if (dialog)
                dialog->accept();
            // This is the lambda's own copy, since the member goes away with the dialog.
            onCorrected();
        },
        [dialog](const QString& error) {
            // With the dialog gone there is no place left for the error, so it is not shown.
            if (!dialog)
                return;
            dialog->m_save->setLoading(false);
            dialog->m_save->setEnabled(true);
            dialog->m_error->setText(ServerReportTexts::current().errorLine(error));
            dialog->m_error->show();
        });
}

void openSoldLineSheet(QWidget* host, const SoldGoodsItem& item, ServerReportRepository& repository,
                       const ServerLineActions& actions, std::function<void()> onCorrected) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    LBottomSheet* sheet = lineSheet(host, item.productName);
    addRow(sheet, QStringLiteral("openDocumentAction"), QStringLiteral("receipt"), texts.openOrder,
           texts.order + QLatin1Char(' ') + Formatters::numberSign(item.orderNumber),
           actions.openDocument);
    // Three outcomes: a correctable line with readable numbers gets the edit row; an unreadable or
    // not pending one gets the locked row; a pending, readable line that is not correctable gets
    // neither.
    if (item.isCorrectable() && item.unreadable.isEmpty()) {
        addRow(sheet, QStringLiteral("editLineAction"), QStringLiteral("edit"), texts.editQuantity,
               texts.currentQty.arg(shortDecimal(item.quantity)),
               [host, item, &repository, onCorrected] {
                   // The row runs after this function has returned, so the lambda copies the item
                   // instead of keeping the caller's reference. No price is passed, which leaves
                   // out the price field.
                   auto* dialog = new ServerLineDialog(
                       host, ServerReportTexts::current().editQuantity, item.quantity, std::nullopt,
                       [&repository, id = item.id](double quantity, double) {
                           return repository.editSoldLine(id, quantity);
                       },
                       onCorrected);
                   dialog->open();
               });
    } else if (!item.unreadable.isEmpty() || !item.isPending()) {
        addLockedRow(sheet, lockedText(item.unreadable, texts.orderLocked));
    }
    addRow(sheet, QStringLiteral("editProductAction"), QStringLiteral("inventory"),
           texts.editProduct, {}, actions.openProduct);
    sheet->open();
}

void openPurchasedLineSheet(QWidget* host, const PurchasedGoodsItem& item,
                            ServerReportRepository& repository, const ServerLineActions& actions,
                            std::function<void()> onCorrected) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    LBottomSheet* sheet = lineSheet(host, item.productName);
    if (actions.canOpenDocument)
        addRow(sheet, QStringLiteral("openDocumentAction"), QStringLiteral("receipt"),
               texts.openInvoice,
               texts.invoice + QLatin1Char(' ') + Formatters::numberSign(item.invoiceNumber),
               actions.openDocument);
    // Same three outcomes as for a sold line, with draft in place of pending: a readable draft
    // line that is not correctable gets neither an edit nor a locked row.
    if (item.isCorrectable() && item.unreadable.isEmpty()) {
        addRow(sheet, QStringLiteral("editLineAction"), QStringLiteral("edit"), texts.editLine,
               texts.qtyAndPrice.arg(shortDecimal(item.quantity), shortDecimal(item.unitPrice)),
               [host, item, &repository, onCorrected] {
                   // Passing the unit price adds the second field, and both numbers are sent even
                   // when just one was changed.
                   auto* dialog = new ServerLineDialog(
                       host, ServerReportTexts::current().editLine, item.quantity, item.unitPrice,
                       [&repository, id = item.id](double quantity, double price) {
                           return repository.editPurchasedLine(id, quantity, price);
                       },
                       onCorrected);
                   dialog->open();
               });
    } else if (!item.unreadable.isEmpty() || !item.isDraft()) {
        addLockedRow(sheet, lockedText(item.unreadable, texts.invoiceLocked));
    }
    addRow(sheet, QStringLiteral("editProductAction"), QStringLiteral("inventory"),
           texts.editProduct, {}, actions.openProduct);
    sheet->open();
}
