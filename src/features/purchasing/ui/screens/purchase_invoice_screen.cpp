/*
 * Shows what a purchase order would become as an invoice, and creates that invoice on request.
 * reload asks the service for the order's summary, and showSummary rebuilds the cards from it,
 * while the paid field and the bottom bar are built once and kept. createInvoice checks the typed
 * amount against m_total, the grand total last shown, then gives the creation to the runner, which
 * tells its progress through setBusy. The free functions each build one part of the page from the
 * values passed in and keep no state. The button stays hidden until a summary has been read.
 */
#include "features/purchasing/ui/screens/purchase_invoice_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/ui/widgets/purchasing_runner.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/action_runner.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/document_page.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/number_field.h"
#include "shared/widgets/screen_title.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The height is a minimum; the preview passes 2 for a heavier rule above its total row.
QFrame* invoiceDivider(QWidget* parent, int height = 1) {
    auto* line = new QFrame(parent);
    look::setComponent(line, look::Component::divider);
    line->setMinimumHeight(height);
    return line;
}

// A card of label–value rows: the label at the start, muted, the value at the
// end.

// An amount of the journal preview: "-" for 0, less or not a number.
QString invoiceEntryAmount(double amount) {
    return amount > 0 ? Formatters::amount(amount) : QStringLiteral("-");
}

// Gives back the label it was handed, so a hue can be set inside the addWidget call that places
// it.
QLabel* invoiceHued(QLabel* label, Hue hue) {
    look::setHue(label, hue);
    return label;
}

QWidget* invoiceHeaderBox(const PurchasingTexts& texts) {
    // Made without a parent, like the cards below: the page's content layout adopts it when
    // showSummary adds it.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("invoiceHeader"));
    look::setComponent(box, look::Component::note);
    look::setHue(box, Hue::blue);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto* icon = new QLabel(box);
    look::setIconPixmap(icon, QStringLiteral("long-receipt"), Hue::blue, 28);
    row->addWidget(icon);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(
        invoiceHued(dataLabel(texts.purchaseInvoice, box, TextRole::label), Hue::blue));
    QLabel* desc = dataLabel(texts.purchaseInvoiceDesc, box, TextRole::caption, look::Tone::muted);
    desc->setWordWrap(true);
    words->addWidget(desc);
    row->addLayout(words, 1);
    auto* tag = dataLabel(texts.purchaseInvoiceTag, box, TextRole::label);
    look::setComponent(tag, look::Component::pill);
    look::setHue(tag, Hue::blue);
    row->addWidget(tag);
    return box;
}

QWidget* invoiceOrderCard(const PurchaseInvoiceSummary& summary, const PurchasingTexts& texts) {
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(0, 1);
    // A missing number, supplier or date shows as "-" instead of dropping its row, so the card
    // keeps the same four rows for every order.
    const QString none = QStringLiteral("-");
    addFactRow(grid, texts.poNumber, summary.poNumber.value_or(none), QStringLiteral("receipt"),
               QStringLiteral("poNumberValue"), body, true);
    addFactRow(grid, texts.supplier, summary.supplierName.value_or(none), QStringLiteral("person"),
               QStringLiteral("supplierValue"), body, true);
    addFactRow(grid, texts.date, summary.orderDate ? Formatters::date(*summary.orderDate) : none,
               QStringLiteral("calendar"), QStringLiteral("dateValue"), body, true);
    addFactRow(grid, texts.itemCount(summary.itemCount), QString::number(summary.itemCount),
               QStringLiteral("inventory"), QStringLiteral("itemCountValue"), body, true);
    auto* card = new LCard(body, texts.purchaseOrderDetails);
    card->setObjectName(QStringLiteral("invoiceOrderCard"));
    return card;
}

// The column heads over the lines, spaced as DocumentLineDelegate spaces a
// line with a price (3 : 1 : 1 : 1).
void invoiceLineHeads(QGridLayout* grid, QWidget* body, const PurchasingTexts& texts) {
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(0, 3);
    for (int column = 1; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    const QStringList captions{texts.productName, texts.quantity, texts.price, texts.total};
    for (int column = 0; column < 4; ++column) {
        QLabel* caption = dataLabel(captions[column], body, TextRole::caption, look::Tone::muted);
        if (column == 1)
            caption->setAlignment(Qt::AlignCenter);
        else
            alignData(caption, column == 0 ? Qt::AlignLeading : Qt::AlignTrailing);
        grid->addWidget(caption, 0, column);
    }
}

QWidget* invoiceItemsCard(DocumentLinesModel* lines, int itemCount, const PurchasingTexts& texts) {
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    invoiceLineHeads(grid, body, texts);
    auto* view = new DocumentLinesView(lines, body);
    view->setObjectName(QStringLiteral("invoiceLines"));
    // The lines are one view spanning all four columns, not cells of this grid. Only the matching
    // stretch and spacing keep each caption over its figures, so a change to either must be made
    // in the delegate too.
    grid->addWidget(view, 1, 0, 1, 4);
    auto* card = new LCard(body, texts.itemsOfOrder.arg(itemCount));
    card->setObjectName(QStringLiteral("invoiceItemsCard"));
    return card;
}

QWidget* invoiceSummaryCard(const PurchaseInvoiceSummary& summary, const PurchasingTexts& texts) {
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    const auto add = [&](const QString& label, double amount, TextRole role, const QString& name) {
        // Read once, before anything is added, so the label and its value share a row and the next
        // call starts below them. An empty QGridLayout already counts one row, so the first pair
        // lands in row 1 and row 0 stays empty.
        const int row = grid->rowCount();
        grid->addWidget(dataLabel(label, body, role, look::Tone::muted), row, 0);
        QLabel* value = dataLabel(Formatters::amount(amount), body, role);
        value->setObjectName(name);
        alignData(value, Qt::AlignTrailing);
        grid->addWidget(value, row, 1);
        return value;
    };
    add(texts.itemsSubtotal(summary.itemCount), summary.subtotal, TextRole::body,
        QStringLiteral("subtotalValue"));
    QLabel* tax =
        add(texts.taxTotal, summary.taxTotal, TextRole::body, QStringLiteral("taxTotalValue"));
    // Tax stands out in amber only when there is some; a zero is muted like its label.
    if (summary.taxTotal > 0)
        look::setHue(tax, Hue::amber);
    else
        look::setTone(tax, look::Tone::muted);
    grid->addWidget(invoiceDivider(body), grid->rowCount(), 0, 1, 2);
    QLabel* grand = add(texts.grandTotal, summary.grandTotal, TextRole::subheading,
                        QStringLiteral("grandTotalValue"));
    look::setTone(grand, look::Tone::primary);
    auto* card = new LCard(body, texts.invoiceSummary);
    card->setObjectName(QStringLiteral("invoiceSummaryCard"));
    return card;
}

QWidget* invoicePreviewCard(const PurchaseInvoiceSummary& summary, const PurchasingTexts& texts) {
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    const QStringList captions{texts.accountName, texts.debit, texts.credit};
    for (int column = 0; column < 3; ++column) {
        QLabel* caption = dataLabel(captions[column], body, TextRole::caption, look::Tone::muted);
        alignData(caption, column == 0 ? Qt::AlignLeading : Qt::AlignTrailing);
        grid->addWidget(caption, 0, column);
    }
    // Adds one row of the entry, with its debit in column 1 and its credit in column 2. On an
    // ordinary row a positive debit is green, a positive credit red, and the empty side a muted
    // "-". On the total row both sides share one hue, which tells whether the entry balances.
    const auto add = [&](const QString& label, double debit, double credit, bool total,
                         const QString& name) {
        const int row = grid->rowCount();
        const TextRole role = total ? TextRole::subheading : TextRole::label;
        grid->addWidget(dataLabel(label, body, role), row, 0);
        // A total balances when debit and credit agree to half a unit of the
        // base currency's last digit.
        const bool balanced = money::agreeWithinHalfUnit(debit, credit, Formatters::basePlaces());
        const double amounts[2] = {debit, credit};
        for (int side = 0; side < 2; ++side) {
            QLabel* value = dataLabel(invoiceEntryAmount(amounts[side]), body, role);
            // The side completes the object name, so "inventoryEntry" yields "inventoryEntryDebit"
            // and "inventoryEntryCredit", and each amount can be found on its own.
            value->setObjectName(name +
                                 (side == 0 ? QStringLiteral("Debit") : QStringLiteral("Credit")));
            alignData(value, Qt::AlignTrailing);
            if (total)
                look::setHue(value, balanced ? Hue::green : Hue::red);
            else if (amounts[side] > 0)
                look::setHue(value, side == 0 ? Hue::green : Hue::red);
            else
                look::setTone(value, look::Tone::muted);
            grid->addWidget(value, row, 1 + side);
        }
    };
    grid->addWidget(invoiceDivider(body), grid->rowCount(), 0, 1, 3);
    add(texts.inventory, summary.subtotal, 0, false, QStringLiteral("inventoryEntry"));
    // Without tax the input tax row and its divider are both left out, so no two dividers end up
    // next to each other.
    if (summary.taxTotal > 0) {
        grid->addWidget(invoiceDivider(body), grid->rowCount(), 0, 1, 3);
        add(texts.vatInput, summary.taxTotal, 0, false, QStringLiteral("vatEntry"));
    }
    grid->addWidget(invoiceDivider(body), grid->rowCount(), 0, 1, 3);
    add(texts.accountsPayable, 0, summary.grandTotal, false, QStringLiteral("payableEntry"));
    grid->addWidget(invoiceDivider(body, 2), grid->rowCount(), 0, 1, 3);
    // The debit total is added up here from the two debit rows, while the credit is the summary's
    // own grand total, so the comparison is a real check of the figures. A subtotal of 100 with
    // tax of 15 makes 115: a grand total of 115 turns both green, one of 120 turns both red.
    add(texts.total, summary.subtotal + summary.taxTotal, summary.grandTotal, true,
        QStringLiteral("totalEntry"));
    auto* card = new LCard(body, texts.accountingEntryPreview);
    card->setObjectName(QStringLiteral("accountingPreviewCard"));
    return card;
}

// The creation, a refused cash floor told as the rule rather than as the
// exception's text.
QCoro::Task<void> cashRuleTold(QCoro::Task<QString> creating) {
    // The task is taken by value so that the coroutine's own frame keeps it alive while it is
    // suspended. Its string result is dropped, since the runner only needs to know that the
    // creation ended. Any exception other than the cash one passes through unchanged.
    try {
        co_await std::move(creating);
    } catch (const CashNegativeBalanceException&) {
        throw PurchaseInvoiceException(PurchasingTexts::current().cashNegative);
    }
}

} // namespace

// The figures are taken from the summary as they stand and only formatted; quantity and price are
// not multiplied again here. An untaxed line gets an empty detail.
QList<DocumentLineRow> PurchaseInvoiceScreen::lineRows(const PurchaseInvoiceSummary& summary) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    QList<DocumentLineRow> rows;
    rows.reserve(summary.items.size());
    // A taxed line tells its rate and tax under its product.
    for (const PurchaseInvoiceLineItem& item : summary.items)
        rows.append(
            {.name = item.productName,
             .detail = item.taxRate > 0
                           ? texts.taxLine.arg(PurchaseInvoiceService::decimalText(item.taxRate),
                                               Formatters::amount(item.taxAmount))
                           : QString(),
             .quantity = QString::number(item.quantity),
             .amount = Formatters::amount(item.lineTotal),
             .price = Formatters::amount(item.unitPrice)});
    return rows;
}

PurchaseInvoiceScreen::PurchaseInvoiceScreen(Services services, QString orderId, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_orderId(std::move(orderId)) {
    setObjectName(QStringLiteral("purchaseInvoiceScreen"));
    // Owned by the screen and not by the items card, because the card is thrown away and rebuilt
    // with each summary while lines() must keep returning a valid model.
    m_lines = new DocumentLinesModel(this);
    const PurchasingTexts& texts = PurchasingTexts::current();
    // Both callbacks reach members that are made further down, setBusy the create button and
    // reload the bottom bar, so no action may be run before the constructor has finished.
    m_runner = makePurchasingRunner(
        this, m_services.router, [this](bool busy) { setBusy(busy); }, [this] { reload(); });
    const DocumentPage page = buildDocumentPage(this, texts.purchaseInvoice, texts.noPurchaseOrders,
                                                [this] { reload(); });
    QVBoxLayout* layout = page.layout;
    m_content = page.content;
    m_states = page.states;

    // The paid amount outlives a failed creation: the field is built once.
    m_paid = new LTextField(texts.paidAmount, this);
    m_paid->hide();
    m_paid->setObjectName(QStringLiteral("paidAmountField"));
    m_paid->setPrefixIcon(QStringLiteral("payments"));
    // Starts at nothing paid. Since the text is set only here, a reload keeps what the user has
    // typed.
    m_paid->setText(QStringLiteral("0"));

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("invoiceBottomBar"));
    look::setComponent(m_bottom, look::Component::footer);
    auto* bar = new QHBoxLayout(m_bottom);
    bar->setContentsMargins(16, 10, 16, 10);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(0);
    totals->addWidget(dataLabel(texts.grandTotal, m_bottom, TextRole::caption, look::Tone::muted));
    m_grandTotal = dataLabel(QString(), m_bottom, TextRole::heading, look::Tone::primary);
    m_grandTotal->setObjectName(QStringLiteral("bottomGrandTotal"));
    // Under its caption in either reading direction.
    alignToReadingStart(m_grandTotal);
    totals->addWidget(m_grandTotal);
    bar->addLayout(totals, 1);
    m_create = new LButton(texts.createInvoice, LButtonVariant::primary, m_bottom);
    m_create->setObjectName(QStringLiteral("createInvoiceButton"));
    m_create->setIconName(QStringLiteral("check"));
    connect(m_create, &QPushButton::clicked, this, &PurchaseInvoiceScreen::createInvoice);
    bar->addWidget(m_create);
    m_bottom->hide();
    layout->addWidget(m_bottom);
    // Comes last because reload and the handlers it starts use the page states, the paid field,
    // the bar and the total label, which must all exist by then.
    reload();
}

// The bar is hidden for the whole read, so the button cannot start a creation against the total of
// an older summary. It returns only through showSummary; after a failure it stays hidden and the
// error takes the page's place. Either way loaded is emitted once the page has its new state.
void PurchaseInvoiceScreen::reload() {
    m_states->showBusy();
    m_bottom->hide();
    bindTask(
        this, m_services.service.getInvoiceSummary(m_orderId),
        [this](const PurchaseInvoiceSummary& summary) { showSummary(summary); },
        [this](const QString& error) {
            m_states->showError(PurchasingTexts::current().error, error);
            emit loaded();
        });
}

void PurchaseInvoiceScreen::showSummary(const PurchaseInvoiceSummary& summary) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    // Kept by the screen while the old cards go; a screen closed before its
    // summary came still deletes it.
    m_paid->setParent(this);
    m_paid->hide();
    // takeAt hands over the layout item but leaves its widget alive, so both are disposed of here.
    // The widget goes through deleteLater, which lets any of its handlers still on the stack
    // finish first. The trailing stretch is an item without a widget, hence the check.
    while (QLayoutItem* item = m_content->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_content->addWidget(invoiceHeaderBox(texts));
    m_content->addWidget(invoiceOrderCard(summary, texts));
    // Filled before the items card is built, whose view shows this same model.
    m_lines->setLines(lineRows(summary));
    m_content->addWidget(invoiceItemsCard(m_lines, summary.itemCount, texts));
    m_content->addWidget(invoiceSummaryCard(summary, texts));
    auto* payment = new QWidget;
    auto* paymentLayout = new QVBoxLayout(payment);
    paymentLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* hint = dataLabel(texts.paidAmountHint, payment, TextRole::caption, look::Tone::muted);
    hint->setWordWrap(true);
    paymentLayout->addWidget(hint);
    // Adding the field makes it a descendant of the payment card, which would take it along when
    // deleted. That is why the screen claims it back at the top before the old cards go.
    paymentLayout->addWidget(m_paid);
    // A widget given a new parent is hidden, and the field was also hidden above, so it has to be
    // shown explicitly.
    m_paid->show();
    auto* paymentCard = new LCard(payment, texts.payment);
    paymentCard->setObjectName(QStringLiteral("paymentCard"));
    m_content->addWidget(paymentCard);
    m_content->addWidget(invoicePreviewCard(summary, texts));
    m_content->addStretch(1);
    m_grandTotal->setText(Formatters::amount(summary.grandTotal));
    // Kept as the unformatted number, since createInvoice compares the paid amount with it; the
    // label's text is for reading only.
    m_total = summary.grandTotal;
    m_bottom->show();
    m_states->showContent(false);
    // Emitted last, so a listener finds the cards, the lines and the total already in place.
    emit loaded();
}

bool PurchaseInvoiceScreen::isBusy() const {
    return m_runner->isBusy();
}

// Disabling the button keeps a second click from starting another creation while one is running.
// The caption is set in both directions, so it comes back when the work ends, whether the invoice
// was created or refused.
void PurchaseInvoiceScreen::setBusy(bool busy) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    m_create->setEnabled(!busy);
    m_create->setLoading(busy);
    m_create->setText(busy ? texts.processing : texts.createInvoice);
}

void PurchaseInvoiceScreen::createInvoice() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    // A text the parser refuses, or a figure below 0, beyond the money bound
    // or above the grand total, is marked under the field and nothing runs;
    // an empty field pays nothing.
    const double paid = boundedFieldNumber(m_paid, 0.0, money::largestAmount,
                                           figure_bounds::Sign::notNegative, texts.paidAmount);
    // The parser returns a number even for a text it refuses, so the error on the field, not the
    // value, tells whether to go on.
    if (m_paid->error())
        return;
    // Compared at the base currency's decimal places with the total on the screen. An empty answer
    // means the amount is accepted: with a total of 115, paying 120 gives a text that is put under
    // the field, and the runner is never reached.
    const QString overpaid =
        PurchaseInvoiceService::paidRefusal(paid, m_total, Formatters::basePlaces());
    if (!overpaid.isEmpty()) {
        m_paid->setError(overpaid);
        return;
    }
    // Only the checks above have run so far. The question is asked first, and leavesPage is set
    // because an invoiced order has nothing more to do here.
    m_runner->run({.title = texts.createInvoice,
                   .question = texts.createInvoiceQuestion,
                   .confirmLabel = texts.createInvoice,
                   .doneMessage = texts.invoiceCreated,
                   .doneInGreen = true,
                   .leavesPage = true},
                  [this, paid] {
                      // Handed over as a function, so the creation begins when the runner calls it
                      // and not when the question is put. The paid amount is a copy: typing in the
                      // field meanwhile does not change what is posted.
                      return cashRuleTold(
                          m_services.service.createFromPurchaseOrder(m_orderId, paid));
                  });
}
