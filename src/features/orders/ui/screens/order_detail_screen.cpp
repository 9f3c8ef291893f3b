/*
 * Shows one sales order as a page of cards and runs the actions it allows. reload() starts the
 * read and ends in showOrder() or showError(); a found order is kept in m_order, and fillContent()
 * then rebuilds the whole page from it. The card builders read m_order without checking it, so
 * they may run only after a successful read. Status changes, retries and deletions go through the
 * one m_runner, which reports back through setBusy() and the reload callback. Buttons that must
 * wait for an action are collected in m_busyButtons while the page is built.
 */
#include "features/orders/ui/screens/order_detail_screen.h"

#include "core/data/document_numbers.h"
#include "core/data/repository_support.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/orders/data/order_texts.h"
#include "features/orders/providers/order_detail_rules.h"
#include "features/orders/ui/widgets/order_card_delegate.h"
#include "features/printing/providers/print_settings_store.h"
#include "features/printing/providers/receipt_builder.h"
#include "features/printing/ui/print_dialog.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/action_runner.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/document_page.h"
#include "shared/widgets/document_sections.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_note.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/status_pill.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// At this width and wider the order's details and payment stand side by side.
constexpr int sideBySideWidth = 600;

// A label of a text role, tone and name.
QLabel* textLabel(const QString& text, QWidget* parent, TextRole role,
                  look::Tone tone = look::Tone::normal, const QString& name = {}) {
    QLabel* label = dataLabel(text, parent, role, tone);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// A template because the icon's colour may be a look::Tone, as in the status header, or a Hue, as
// in the profit band.
template <class Colour>
QLabel* iconLabel(const QString& icon, Colour colour, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    look::setIconPixmap(label, icon, colour, size);
    label->setFixedSize(size, size);
    return label;
}

QLabel* valueLabel(const QString& text, QWidget* parent, const QString& name = {}) {
    QLabel* label = textLabel(text, parent, TextRole::label, look::Tone::normal, name);
    alignData(label, Qt::AlignTrailing);
    return label;
}

// A card's facts under its heading.
QGridLayout* factsUnder(const QString& heading, QWidget* body) {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(textLabel(heading, body, TextRole::subheading));
    // Made without a parent because body already has column as its layout; addLayout() then takes
    // the grid over.
    QGridLayout* grid = factGrid(nullptr, 10);
    column->addLayout(grid);
    return grid;
}

// A method other than the three known ones is shown as it is stored, so the row is never blank for
// a new kind of payment.
QString paymentCaption(const QString& method) {
    const OrderTexts& texts = OrderTexts::current();
    if (method == QLatin1String("cash"))
        return texts.cash;
    if (method == QLatin1String("card"))
        return texts.card;
    if (method == QLatin1String("bank_transfer"))
        return texts.bankTransfer;
    return method;
}

// Hands over the parsed status together with the stored text. The header's pill and the payment
// card's pill both come from here, so they agree.
StatusLook orderStatusLook(const Order& order) {
    return statusLookOf(OrderRepository::statusOf(order), order.orderStatus);
}

// Cuts the fraction off towards zero and does not round: 2.75 gives "2" and -2.75 gives "-2".
// QString::number() ignores the locale, so the digits are plain and ungrouped.
QString wholeQuantity(double quantity) {
    return QString::number(qint64(std::trunc(quantity)));
}

} // namespace

OrderDetailScreen::OrderDetailScreen(Services services, QString orderId, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(orderId)) {
    setObjectName(QStringLiteral("orderDetailScreen"));
    // Made once and kept across reloads: itemsCard() refills it, and lines() dereferences it
    // without a check, so it has to exist from the start.
    m_lines = new DocumentLinesModel(this);
    // The runner must exist before the first page is built, as actionBlock() asks isBusy(), which
    // dereferences it. Its callbacks capture this, and it is a child of the screen.
    m_runner =
        new ActionRunner(this, {.router = m_services.router,
                                .failureTexts =
                                    [] {
                                        // A status change is never refused as being synced;
                                        // were it, the page would say Error.
                                        const OrderTexts& texts = OrderTexts::current();
                                        return ActionFailureTexts{texts.error, texts.errorLine};
                                    },
                                .setBusy = [this](bool busy) { setBusy(busy); },
                                .reload =
                                    [this] {
                                        // The same callback serves status changes, retries and
                                        // deletions, so a reload the runner asks for after any of
                                        // them emits statusChanged, before the new read begins.
                                        emit statusChanged();
                                        reload();
                                    }});
    const OrderTexts& texts = OrderTexts::current();
    // The sale's number is stored with it: the title names it once read.
    const DocumentPage page =
        buildDocumentPage(this, texts.orderDetails, texts.noOrdersFound, [this] { reload(); });
    page.title->setObjectName(QStringLiteral("orderTitle"));
    m_title = page.title;
    m_contentLayout = page.content;
    // The widget that carries the content layout; the cards are made as its children.
    m_content = page.content->parentWidget();
    m_states = page.states;
    // Last, because reload() uses m_states at once and its result needs the title, the layout and
    // the runner.
    reload();
}

// Only starts the read; the result arrives in one of the two handlers. m_order keeps the earlier
// order until showOrder() replaces it, so receiptData() can still answer during a reload.
void OrderDetailScreen::reload() {
    m_states->showBusy();
    bindTask(
        this, m_services.repository.getOrderWithItems(m_id),
        [this](const std::optional<OrderWithItems>& order) { showOrder(order); },
        [this](const QString& error) { showError(error); });
}

// Leaves m_order as it was: after a failed first read it is empty, after a failed reload it still
// holds the order read before.
void OrderDetailScreen::showError(const QString& error) {
    qCWarning(lcUi).noquote() << "OrderDetailScreen: read failed:" << error;
    m_states->showError(OrderTexts::current().error, error);
    emit loaded();
}

void OrderDetailScreen::showOrder(const std::optional<OrderWithItems>& order) {
    // Stored before anything is built, since fillContent() and the cards take their data from
    // m_order and not from a parameter. A missing order clears it, so receiptData() gives none.
    m_order = order;
    if (!order) {
        // True stands for an empty result: the read worked but found no order with this id. The
        // content is not built, as there is nothing to fill it from.
        m_states->showContent(true);
        emit loaded();
        return;
    }
    m_title->setText(OrderTexts::current().orderTitle.arg(document_numbers::sale(order->order)));
    // The cards are in place before the page switches from busy to content.
    fillContent();
    m_states->showContent(false);
    emit loaded();
}

// Builds the page anew on each read instead of updating it, so cards and buttons that depend on
// the order's state, such as the failure note, appear and vanish with it.
void OrderDetailScreen::fillContent() {
    clearLayout(m_contentLayout);
    // These three refer to widgets of the page just cleared. They are reset before the new cards
    // set them: an order without a customer leaves m_customerValue null, and old entries in
    // m_busyButtons would be reached by the next setBusy().
    m_sideBySide = nullptr;
    m_customerValue = nullptr;
    m_busyButtons.clear();
    m_contentLayout->setSpacing(16);
    if (m_order->failure) {
        auto* failure = new LNote(QStringLiteral("error"), Hue::red, m_content);
        failure->setObjectName(QStringLiteral("failureNote"));
        const OrderTexts& texts = OrderTexts::current();
        // The reason is put into one of two sentences: one for an order the server refused, one
        // for an order that was not sent.
        failure->setText(
            (m_order->refused ? texts.notAccepted : texts.notSent).arg(*m_order->failure));
        m_contentLayout->addWidget(failure);
    }
    m_contentLayout->addWidget(statusHeaderCard());
    auto* pair = new QWidget(m_content);
    m_sideBySide = new QBoxLayout(QBoxLayout::LeftToRight, pair);
    m_sideBySide->setContentsMargins(0, 0, 0, 0);
    m_sideBySide->setSpacing(12);
    // Equal stretch shares the width evenly, and top alignment keeps the shorter card at its own
    // height.
    m_sideBySide->addWidget(infoCard(), 1, Qt::AlignTop);
    m_sideBySide->addWidget(paymentCard(), 1, Qt::AlignTop);
    m_contentLayout->addWidget(pair);
    m_contentLayout->addWidget(itemsCard());
    m_contentLayout->addWidget(billingCard());
    m_contentLayout->addWidget(actionBlock());
    m_contentLayout->addStretch(1);
    // The pair starts out side by side, and filling the page need not cause a resize event, so the
    // direction is set here for the present width.
    placeSideCards();
}

void OrderDetailScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSideCards();
}

// Called on each resize and after each rebuild. Resizes can come before the first order is read,
// when there is no pair yet, hence the null check. The limit is inclusive: 600 puts the cards side
// by side, 599 stacks them.
void OrderDetailScreen::placeSideCards() {
    if (m_sideBySide)
        m_sideBySide->setDirection(width() >= sideBySideWidth ? QBoxLayout::LeftToRight
                                                              : QBoxLayout::TopToBottom);
}

QWidget* OrderDetailScreen::statusHeaderCard() {
    const Order& order = m_order->order;
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    auto* badge = new QWidget(body);
    look::setComponent(badge, look::Component::iconBadge);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(8, 8, 8, 8);
    badgeLayout->addWidget(iconLabel(QStringLiteral("receipt"), look::Tone::primary, 24, badge));
    row->addWidget(badge);
    auto* column = new QVBoxLayout;
    column->addWidget(textLabel(OrderTexts::current().orderTitle.arg(document_numbers::sale(order)),
                                body, TextRole::heading, look::Tone::normal,
                                QStringLiteral("headerNumber")));
    column->addWidget(textLabel(Formatters::dateTime(order.createdAt), body, TextRole::caption,
                                look::Tone::muted));
    // The stretch gives the spare width to the number and date, which pushes the status pill to
    // the far edge.
    row->addLayout(column, 1);
    row->addWidget(new StatusPill(orderStatusLook(order), StatusPill::Size::large, body));
    return new LCard(body, {}, false, m_content);
}

QWidget* OrderDetailScreen::infoCard() {
    const Order& order = m_order->order;
    const OrderTexts& texts = OrderTexts::current();
    auto* body = new QWidget;
    QGridLayout* facts = factsUnder(texts.orderDetails, body);
    addFactRow(facts, texts.date, Formatters::dateTime(order.createdAt), QStringLiteral("calendar"),
               {}, body, true);
    // Only "pos" counts as the point of sale; any other source gets the online store's text and
    // icon.
    const bool pos = order.source == QLatin1String("pos");
    addFactRow(facts, texts.source, pos ? texts.pointOfSale : texts.onlineStore,
               pos ? QStringLiteral("pos") : QStringLiteral("globe"), QStringLiteral("sourceValue"),
               body, true);
    // A missing id and an empty one are treated alike: no customer row and no name lookup.
    if (order.customerId && !order.customerId->isEmpty()) {
        // The id stands in until the name is read, and when no contact has it.
        m_customerValue = valueLabel(*order.customerId, body, QStringLiteral("customerValue"));
        addFactRow(facts, texts.customer, m_customerValue, QStringLiteral("person"), body);
        // The lookup is bound to the screen, not to the label, and a reload may replace the page
        // before the name arrives. QPointer turns null when the label is deleted, so a late answer
        // is dropped instead of writing to a dead widget.
        QPointer<QLabel> target = m_customerValue;
        bindTask(this, m_services.repository.getCustomerName(*order.customerId),
                 [target](const std::optional<QString>& name) {
                     if (target && name)
                         target->setText(*name);
                 });
    }
    // As with the customer, a missing or empty code leaves the row out.
    if (order.couponCode && !order.couponCode->isEmpty()) {
        QLabel* code = valueLabel(*order.couponCode, body, QStringLiteral("couponValue"));
        look::setHue(code, Hue::green);
        addFactRow(facts, texts.couponCode, code, QStringLiteral("tag"), body);
    }
    return new LCard(body, {}, false, m_content);
}

QWidget* OrderDetailScreen::paymentCard() {
    const Order& order = m_order->order;
    const OrderTexts& texts = OrderTexts::current();
    auto* body = new QWidget;
    QGridLayout* facts = factsUnder(texts.paymentMethod, body);
    // The icon comes from the card delegate's own function, so the method has one icon in both
    // places.
    addFactRow(facts, texts.paymentMethod, paymentCaption(order.paymentMethod),
               OrderCardDelegate::paymentIcon(order.paymentMethod), QStringLiteral("paymentValue"),
               body, true);
    addFactRow(facts, texts.orderStatus,
               new StatusPill(orderStatusLook(order), StatusPill::Size::small, body),
               QStringLiteral("tag"), body);
    return new LCard(body, {}, false, m_content);
}

// Works from its argument alone and is static, so the rows can be made without a screen. A line of
// price 12.5 and quantity 2 with no tax and a profit of -3 gives the amount for 25, an empty
// detail and a red note.
QList<DocumentLineRow> OrderDetailScreen::lineRows(const QList<OrderItem>& items) {
    const OrderTexts& texts = OrderTexts::current();
    QList<DocumentLineRow> rows;
    rows.reserve(items.size());
    for (const OrderItem& line : items) {
        // Three cases: above zero is a green note, below zero a red one, and exactly zero leaves
        // the note empty, so the red hue it then carries colours no text.
        const double profit = orderLineProfit(line);
        rows.append(
            {.name = line.productName,
             .detail = line.tax > 0 ? texts.lineTax.arg(Formatters::amount(line.tax)) : QString(),
             .quantity = wholeQuantity(line.quantity),
             .amount = Formatters::amount(line.price * line.quantity),
             .price = Formatters::amount(line.price),
             .note = profit != 0 ? texts.lineProfit.arg(Formatters::amount(profit)) : QString(),
             .noteHue = profit > 0 ? Hue::green : Hue::red});
    }
    return rows;
}

QWidget* OrderDetailScreen::itemsCard() {
    const QList<OrderItem>& items = m_order->items;
    const OrderTexts& texts = OrderTexts::current();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("itemsCard"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(textLabel(texts.itemsHeading(items.size()), body, TextRole::subheading));
    // The model outlives the page, so its rows are replaced here; the view built next is a new one
    // over the same model.
    m_lines->setLines(lineRows(items));
    // The block is a local that ends with this method; what stays on the page is the widget it
    // hands out.
    DocumentLinesBlock block(m_lines, {texts.products, texts.quantity, texts.price, texts.total},
                             QStringLiteral("orderLines"), TextRole::tag, body);
    column->addWidget(block.widget());
    return new LCard(body, {}, false, m_content);
}

// The sums come from orderBilling(), worked out from the order and its lines together; this method
// only decides which of them are shown and how.
QWidget* OrderDetailScreen::billingCard() {
    const OrderBilling billing = orderBilling(m_order->order, m_order->items);
    const OrderTexts& texts = OrderTexts::current();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("billingCard"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // Adds one label and amount row to column. With negative set it puts the minus sign in front
    // itself and colours the value red, so a deduction is passed as a positive amount: 5 is shown
    // as minus 5. It captures locals by reference and must not outlive this call.
    const auto summary = [&](const QString& name, const QString& label, double amount,
                             bool negative) {
        auto* row = new QHBoxLayout;
        row->addWidget(textLabel(label, body, TextRole::caption, look::Tone::muted), 1);
        QLabel* value =
            textLabel((negative ? QStringLiteral("-") : QString()) + Formatters::amount(amount),
                      body, TextRole::body, look::Tone::normal, name);
        if (negative)
            look::setHue(value, Hue::red);
        row->addWidget(value);
        column->addLayout(row);
    };
    // Subtotal and tax are shown even when zero; the discount and coupon rows below appear only
    // above zero.
    summary(QStringLiteral("subtotalValue"), texts.subtotal, billing.subtotal, false);
    summary(QStringLiteral("taxValue"), texts.tax, billing.tax, false);
    if (billing.discount > 0)
        summary(QStringLiteral("discountValue"), texts.discountAmount, billing.discount, true);
    if (billing.couponDiscount > 0)
        summary(QStringLiteral("couponDiscountValue"), texts.couponCode, billing.couponDiscount,
                true);
    auto* rule = new QFrame(body);
    look::setComponent(rule, look::Component::divider);
    column->addWidget(rule);
    auto* total = new QHBoxLayout;
    total->addWidget(textLabel(texts.grandTotal, body, TextRole::subheading), 1);
    total->addWidget(textLabel(Formatters::amount(billing.grandTotal), body, TextRole::figure,
                               look::Tone::normal, QStringLiteral("grandTotalValue")));
    column->addLayout(total);
    // A profit of zero shows no band. For 40 the band is green with an upward arrow, for -40 red
    // with a downward one, and the amount is formatted with its own sign.
    if (billing.profit != 0) {
        const Hue hue = billing.profit > 0 ? Hue::green : Hue::red;
        auto* band = new QWidget(body);
        look::setComponent(band, look::Component::note);
        look::setHue(band, hue);
        auto* row = new QHBoxLayout(band);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(iconLabel(billing.profit > 0 ? QStringLiteral("arrow-up")
                                                    : QStringLiteral("arrow-down"),
                                 hue, 16, band));
        row->addWidget(textLabel(texts.profit, band, TextRole::label), 1);
        row->addWidget(textLabel(Formatters::amount(billing.profit), band, TextRole::figure,
                                 look::Tone::normal, QStringLiteral("profitValue")));
        column->addWidget(band);
    }
    return new LCard(body, {}, false, m_content);
}

// Chooses the buttons from the order's state: a refused order gets deletion alone, others get
// printing plus whichever of retry, status change and refund apply. The order of appending to
// m_busyButtons matters, because setBusy() shows the loading mark on the first entry.
QWidget* OrderDetailScreen::actionBlock() {
    const Order& order = m_order->order;
    const OrderTexts& texts = OrderTexts::current();
    auto* block = new QWidget(m_content);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The server did not accept it: it is never changed, only deleted.
    if (m_order->refused) {
        // A refund is told from a sale by its customer id: "refund:17" is a refund, while any
        // other id, or none, makes it a sale. Only the wording depends on this.
        const bool refund =
            order.customerId.value_or(QString()).startsWith(QLatin1String("refund:"));
        auto* remove = new LButton(refund ? texts.deleteRefund : texts.deleteSale,
                                   LButtonVariant::outlined, block);
        remove->setObjectName(QStringLiteral("deleteButton"));
        remove->setIconName(QStringLiteral("delete"));
        remove->setAccent(LButtonAccent::error);
        remove->setFullWidth(true);
        connect(remove, &QPushButton::clicked, this, &OrderDetailScreen::deleteRefused);
        column->addWidget(remove);
        m_busyButtons.append(remove);
        // New buttons know nothing of an action already under way, so they take over the runner's
        // present state.
        setBusy(isBusy());
        return block;
    }
    // It did not go and the server may hold it: it stands, and goes again.
    if (m_order->retryable) {
        auto* retry = new LButton(texts.retrySend, LButtonVariant::outlined, block);
        retry->setObjectName(QStringLiteral("retrySendButton"));
        retry->setIconName(QStringLiteral("refresh"));
        retry->setFullWidth(true);
        connect(retry, &QPushButton::clicked, this, &OrderDetailScreen::retrySend);
        column->addWidget(retry);
        // Comes first in the list when present, so on such an order this button carries the
        // loading mark.
        m_busyButtons.append(retry);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Left out of m_busyButtons on purpose of its work: printing uses the order already read and
    // does not go through m_runner, so it stays available during an action.
    auto* print = new LButton(texts.printReceipt, LButtonVariant::primary, block);
    print->setObjectName(QStringLiteral("printReceiptButton"));
    print->setIconName(QStringLiteral("print"));
    connect(print, &QPushButton::clicked, this, &OrderDetailScreen::printReceipt);
    row->addWidget(print, 1);
    // May be empty when the stored status is not a known one, which is why allowedStatusChanges()
    // and offersRefund() take an optional.
    const std::optional<OrderStatus> status = OrderRepository::statusOf(order);
    // Without a status to move to there is no button, so the dialog is not offered with an empty
    // list.
    if (!allowedStatusChanges(status).isEmpty()) {
        auto* change = new LButton(texts.changeStatus, LButtonVariant::outlined, block);
        change->setObjectName(QStringLiteral("changeStatusButton"));
        change->setIconName(QStringLiteral("edit"));
        connect(change, &QPushButton::clicked, this, &OrderDetailScreen::openStatusDialog);
        row->addWidget(change, 1);
        m_busyButtons.append(change);
    }
    column->addLayout(row);
    // The full path, "/orders/42/refund" for order 42, is used only to ask whether the router has
    // such a screen; the click itself goes by the route's name.
    const QString refundPath = QStringLiteral("/orders/%1/refund").arg(order.id);
    if (offersRefund(status) && m_services.router.hasScreen(refundPath)) {
        auto* refund = new LButton(texts.refundOrder, LButtonVariant::outlined, block);
        refund->setObjectName(QStringLiteral("refundButton"));
        refund->setIconName(QStringLiteral("assignment-return"));
        refund->setAccent(LButtonAccent::error);
        // The listener is added at the click, before the push, and serves one pop. Without the
        // single-shot flag each visit would leave another listener behind, and later pops would
        // start several reads.
        connect(refund, &QPushButton::clicked, this, [this] {
            // Back from the refund, the order is read again.
            connect(
                &m_services.router, &Router::popped, this, [this] { reload(); },
                Qt::SingleShotConnection);
            m_services.router.pushNamed(QStringLiteral("refund"), {{QStringLiteral("id"), m_id}});
        });
        column->addWidget(refund);
        m_busyButtons.append(refund);
    }
    // Done after the last append, so that each button collected above gets the state.
    setBusy(isBusy());
    return block;
}

// Built from the order in memory, without a new read. The receipt settings follow this widget's
// layout direction, and the labels the current language.
std::optional<ReceiptData> OrderDetailScreen::receiptData() const {
    if (!m_order)
        return std::nullopt;
    return ReceiptBuilder::fromOrder(m_order->order, m_order->items,
                                     m_services.printSettings.receiptSettings(isRightToLeft()),
                                     ReceiptLabels::current());
}

// Does nothing while no order has been read.
void OrderDetailScreen::printReceipt() {
    if (const auto data = receiptData())
        PrintDialog::run(m_services.printService, *data, this);
}

void OrderDetailScreen::openStatusDialog() {
    // The method is public and can be called without the button, so it checks for itself that an
    // order is there and no action is running.
    if (!m_order || isBusy())
        return;
    // Worked out again from m_order, by the same rule that decided whether the button is shown.
    const QList<OrderStatus> statuses =
        allowedStatusChanges(OrderRepository::statusOf(m_order->order));
    if (statuses.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("statusDialog"));
    dialog.setWindowTitle(OrderTexts::current().changeStatus);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(textLabel(OrderTexts::current().changeStatus, &dialog, TextRole::heading));
    // Stays empty until an option is clicked, so closing the dialog any other way changes nothing.
    std::optional<OrderStatus> chosen;
    for (const OrderStatus status : statuses) {
        auto* option = new QPushButton(&dialog);
        option->setObjectName(QStringLiteral("status-") + statusWire(status));
        option->setFlat(true);
        // The button has no text of its own, only child widgets, so a screen reader needs the name
        // set here.
        option->setAccessibleName(statusLabel(status));
        auto* row = new QHBoxLayout(option);
        row->addWidget(new StatusPill(statusLook(status), StatusPill::Size::small, option));
        row->addSpacing(12);
        row->addWidget(textLabel(statusLabel(status), option, TextRole::body), 1);
        // QPushButton works out its size from its own text and icon and ignores a layout placed
        // inside it; without this minimum the pill and label could be cut off.
        option->setMinimumHeight(row->sizeHint().height());
        // Capturing dialog and chosen by reference works because exec() blocks until the dialog
        // closes, so both locals are alive at any click. The status is copied, as the loop
        // variable is gone by then.
        connect(option, &QPushButton::clicked, &dialog, [&dialog, &chosen, status] {
            chosen = status;
            dialog.accept();
        });
        column->addWidget(option);
    }
    // The change starts only after exec() has returned, so the dialog is closed before the runner
    // begins.
    if (dialog.exec() == QDialog::Accepted && chosen)
        changeStatusTo(*chosen);
}

void OrderDetailScreen::changeStatusTo(OrderStatus status) {
    const OrderTexts& texts = OrderTexts::current();
    OrderRepository& repository = m_services.repository;
    // The action captures the repository and a copy of the id instead of this, so it does not
    // reach into the screen while it runs. The repository itself must outlive the action.
    const QString id = m_id;
    // The choice among the statuses was the question.
    m_runner->run(
        {.title = texts.changeStatus, .question = QString(), .doneMessage = texts.statusUpdated},
        [&repository, id, status] { return repository.updateStatus(id, status); });
}

void OrderDetailScreen::deleteRefused() {
    // Repeats the conditions under which the button exists, since the method is public: an order
    // the server did not refuse must not be deleted from here.
    if (!m_order || !m_order->refused || isBusy())
        return;
    const OrderTexts& texts = OrderTexts::current();
    // The same test as in actionBlock(), so the button, the question and the closing message all
    // speak of the same thing, a refund or a sale.
    const bool refund =
        m_order->order.customerId.value_or(QString()).startsWith(QLatin1String("refund:"));
    OrderRepository& repository = m_services.repository;
    const QString id = m_id;
    // Unlike the other two actions this one carries a question and a confirm label, as the order
    // is removed, and it leaves the page, as there is then no order to show.
    m_runner->run({.title = refund ? texts.deleteRefund : texts.deleteSale,
                   .question = refund ? texts.deleteRefundQuestion : texts.deleteSaleQuestion,
                   .confirmLabel = texts.deleteLabel,
                   .destructive = true,
                   .doneMessage = refund ? texts.refundDeleted : texts.saleDeleted,
                   .leavesPage = true},
                  [&repository, id] { return repository.deleteRefused(id); });
}

void OrderDetailScreen::retrySend() {
    // Only an order marked retryable is sent again; otherwise, or during another action, the call
    // has no effect.
    if (!m_order || !m_order->retryable || isBusy())
        return;
    const OrderTexts& texts = OrderTexts::current();
    OrderRepository& repository = m_services.repository;
    const QString id = m_id;
    // The question is empty as in changeStatusTo(): sending again needs no confirmation.
    m_runner->run(
        {.title = texts.retrySend, .question = QString(), .doneMessage = texts.sendRetried},
        [&repository, id] { return repository.retrySend(id); });
}

// The runner alone holds the busy state. The screen keeps no flag of its own that could disagree
// with it.
bool OrderDetailScreen::isBusy() const {
    return m_runner->isBusy();
}

// Called by the runner when an action starts or ends, and by actionBlock() for new buttons. With
// the change and refund buttons listed, both are disabled but only the change button shows
// loading. Before the first page is built the list is empty and nothing happens.
void OrderDetailScreen::setBusy(bool busy) {
    for (qsizetype i = 0; i < m_busyButtons.size(); ++i) {
        m_busyButtons[i]->setActionEnabled(!busy);
        if (i == 0)
            m_busyButtons[i]->setLoading(busy);
    }
}
