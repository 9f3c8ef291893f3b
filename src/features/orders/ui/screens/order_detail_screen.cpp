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
#include "shared/widgets/app_icon.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/status_pill.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// At this width and wider the order's details and payment stand side by side.
constexpr int sideBySideWidth = 600;

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// A label of a text role, tone and name.
QLabel* textLabel(const QString& text, QWidget* parent, TextRole role,
                  look::Tone tone = look::Tone::normal, const QString& name = {}) {
    QLabel* label = plainLabel(text, parent, name);
    look::setText(label, role, tone);
    return label;
}

template <class Colour>
QLabel* iconLabel(const QString& icon, Colour colour, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    look::setIconPixmap(label, icon, colour, size);
    label->setFixedSize(size, size);
    return label;
}

// An icon, the label filling the row, then the value (or a widget in its place).
QHBoxLayout* detailRow(QWidget* parent, const QString& icon, const QString& label, QWidget* value) {
    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel(icon, look::Tone::faint, 16, parent));
    row->addWidget(textLabel(label, parent, TextRole::caption), 1);
    row->addWidget(value);
    return row;
}

QLabel* valueLabel(const QString& text, QWidget* parent, const QString& name = {}) {
    return textLabel(text, parent, TextRole::label, look::Tone::normal, name);
}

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

StatusLook orderStatusLook(const Order& order) {
    return statusLookOf(OrderRepository::statusOf(order), order.orderStatus);
}

QString wholeQuantity(double quantity) {
    return QString::number(qint64(std::trunc(quantity)));
}

} // namespace

OrderDetailScreen::OrderDetailScreen(Services services, QString orderId, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(orderId)) {
    setObjectName(QStringLiteral("orderDetailScreen"));
    m_lines = new DocumentLinesModel(this);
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
                                        emit statusChanged();
                                        reload();
                                    }});
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this,
                   OrderTexts::current().orderTitle.arg(
                       document_numbers::sale(m_id, document_numbers::SaleForm::onRecord)))
        ->setObjectName(QStringLiteral("orderTitle"));
    buildStates();
    reload();
}

void OrderDetailScreen::buildStates() {
    const OrderTexts& texts = OrderTexts::current();
    m_stack = new QStackedWidget(this);
    m_loading = new LLoadingShimmer(LShimmerType::list, 6, std::nullopt, m_stack);
    m_stack->addWidget(m_loading);

    m_error = new QWidget(m_stack);
    auto* error = new QVBoxLayout(m_error);
    error->addStretch(1);
    QLabel* icon = iconLabel(QStringLiteral("error"), look::Tone::error, 48, m_error);
    error->addWidget(icon, 0, Qt::AlignHCenter);
    error->addWidget(textLabel(texts.error, m_error, TextRole::heading), 0, Qt::AlignHCenter);
    m_errorText = plainLabel({}, m_error, QStringLiteral("orderError"));
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    error->addWidget(m_errorText);
    auto* retry = new LButton(texts.retry, LButtonVariant::outlined, m_error);
    retry->setObjectName(QStringLiteral("retryButton"));
    connect(retry, &QPushButton::clicked, this, &OrderDetailScreen::reload);
    error->addWidget(retry, 0, Qt::AlignHCenter);
    error->addStretch(1);
    m_stack->addWidget(m_error);

    m_empty = new LEmptyState(QStringLiteral("receipt"), texts.noOrdersFound, {}, {}, {}, m_stack);
    m_empty->setObjectName(QStringLiteral("orderMissing"));
    m_stack->addWidget(m_empty);

    auto* scroll = new QScrollArea(m_stack);
    scroll->setObjectName(QStringLiteral("orderContent"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_contentLayout = new QVBoxLayout(m_content);
    scroll->setWidget(m_content);
    m_stack->addWidget(scroll);
    layout()->addWidget(m_stack);
}

void OrderDetailScreen::reload() {
    m_stack->setCurrentWidget(m_loading);
    bindTask(
        this, m_services.repository.getOrderWithItems(m_id),
        [this](const std::optional<OrderWithItems>& order) { showOrder(order); },
        [this](const QString& error) { showError(error); });
}

void OrderDetailScreen::showError(const QString& error) {
    qCWarning(lcUi).noquote() << "OrderDetailScreen: read failed:" << error;
    m_errorText->setText(error);
    m_stack->setCurrentWidget(m_error);
    emit loaded();
}

void OrderDetailScreen::showOrder(const std::optional<OrderWithItems>& order) {
    m_order = order;
    if (!order) {
        m_stack->setCurrentWidget(m_empty);
        emit loaded();
        return;
    }
    fillContent();
    m_stack->setCurrentWidget(m_stack->widget(3));
    emit loaded();
}

void OrderDetailScreen::fillContent() {
    while (QLayoutItem* item = m_contentLayout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_sideBySide = nullptr;
    m_customerValue = nullptr;
    m_busyButtons.clear();
    m_contentLayout->setSpacing(16);
    m_contentLayout->addWidget(statusHeaderCard());
    auto* pair = new QWidget(m_content);
    m_sideBySide = new QBoxLayout(QBoxLayout::LeftToRight, pair);
    m_sideBySide->setContentsMargins(0, 0, 0, 0);
    m_sideBySide->setSpacing(12);
    m_sideBySide->addWidget(infoCard(), 1, Qt::AlignTop);
    m_sideBySide->addWidget(paymentCard(), 1, Qt::AlignTop);
    m_contentLayout->addWidget(pair);
    m_contentLayout->addWidget(itemsCard());
    m_contentLayout->addWidget(billingCard());
    m_contentLayout->addWidget(actionBlock());
    m_contentLayout->addStretch(1);
    placeSideCards();
}

void OrderDetailScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeSideCards();
}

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
    column->addWidget(
        textLabel(OrderTexts::current().orderTitle.arg(
                      document_numbers::sale(order.id, document_numbers::SaleForm::onRecord)),
                  body, TextRole::heading, look::Tone::normal, QStringLiteral("headerNumber")));
    column->addWidget(textLabel(Formatters::dateTime(order.createdAt), body, TextRole::caption,
                                look::Tone::muted));
    row->addLayout(column, 1);
    row->addWidget(new StatusPill(orderStatusLook(order), StatusPill::Size::large, body));
    return new LCard(body, {}, false, m_content);
}

QWidget* OrderDetailScreen::infoCard() {
    const Order& order = m_order->order;
    const OrderTexts& texts = OrderTexts::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(textLabel(texts.orderDetails, body, TextRole::subheading));
    column->addLayout(detailRow(body, QStringLiteral("calendar"), texts.date,
                                valueLabel(Formatters::dateTime(order.createdAt), body)));
    const bool pos = order.source == QLatin1String("pos");
    column->addLayout(detailRow(body, pos ? QStringLiteral("pos") : QStringLiteral("globe"),
                                texts.source,
                                valueLabel(pos ? texts.pointOfSale : texts.onlineStore, body,
                                           QStringLiteral("sourceValue"))));
    if (order.customerId && !order.customerId->isEmpty()) {
        // The id stands in until the name is read, and when no contact has it.
        m_customerValue = valueLabel(*order.customerId, body, QStringLiteral("customerValue"));
        column->addLayout(
            detailRow(body, QStringLiteral("person"), texts.customer, m_customerValue));
        QPointer<QLabel> target = m_customerValue;
        bindTask(this, m_services.repository.getCustomerName(*order.customerId),
                 [target](const std::optional<QString>& name) {
                     if (target && name)
                         target->setText(*name);
                 });
    }
    if (order.couponCode && !order.couponCode->isEmpty()) {
        QLabel* code = valueLabel(*order.couponCode, body, QStringLiteral("couponValue"));
        look::setHue(code, Hue::green);
        column->addLayout(detailRow(body, QStringLiteral("tag"), texts.couponCode, code));
    }
    return new LCard(body, {}, false, m_content);
}

QWidget* OrderDetailScreen::paymentCard() {
    const Order& order = m_order->order;
    const OrderTexts& texts = OrderTexts::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(textLabel(texts.paymentMethod, body, TextRole::subheading));
    column->addLayout(detailRow(
        body, OrderCardDelegate::paymentIcon(order.paymentMethod), texts.paymentMethod,
        valueLabel(paymentCaption(order.paymentMethod), body, QStringLiteral("paymentValue"))));
    column->addLayout(
        detailRow(body, QStringLiteral("tag"), texts.orderStatus,
                  new StatusPill(orderStatusLook(order), StatusPill::Size::small, body)));
    return new LCard(body, {}, false, m_content);
}

QList<DocumentLineRow> OrderDetailScreen::lineRows(const QList<OrderItem>& items) {
    const OrderTexts& texts = OrderTexts::current();
    QList<DocumentLineRow> rows;
    rows.reserve(items.size());
    for (const OrderItem& line : items) {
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
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    const Qt::Alignment end = Qt::AlignTrailing | Qt::AlignVCenter;
    const QStringList headers{texts.products, texts.quantity, texts.price, texts.total};
    for (int c = 0; c < headers.size(); ++c) {
        QLabel* header = textLabel(headers[c], body, TextRole::tag, look::Tone::muted);
        grid->addWidget(header, 0, c,
                        c == 0 ? Qt::AlignLeading : (c == 1 ? Qt::AlignHCenter : end));
    }
    m_lines->setLines(lineRows(items));
    auto* view = new DocumentLinesView(m_lines, body);
    view->setObjectName(QStringLiteral("orderLines"));
    grid->addWidget(view, 1, 0, 1, headers.size());
    column->addLayout(grid);
    return new LCard(body, {}, false, m_content);
}

QWidget* OrderDetailScreen::billingCard() {
    const OrderBilling billing = orderBilling(m_order->order, m_order->items);
    const OrderTexts& texts = OrderTexts::current();
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("billingCard"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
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

QWidget* OrderDetailScreen::actionBlock() {
    const Order& order = m_order->order;
    const OrderTexts& texts = OrderTexts::current();
    auto* block = new QWidget(m_content);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* print = new LButton(texts.printReceipt, LButtonVariant::primary, block);
    print->setObjectName(QStringLiteral("printReceiptButton"));
    print->setIconName(QStringLiteral("print"));
    connect(print, &QPushButton::clicked, this, &OrderDetailScreen::printReceipt);
    row->addWidget(print, 1);
    const std::optional<OrderStatus> status = OrderRepository::statusOf(order);
    if (!allowedStatusChanges(status).isEmpty()) {
        auto* change = new LButton(texts.changeStatus, LButtonVariant::outlined, block);
        change->setObjectName(QStringLiteral("changeStatusButton"));
        change->setIconName(QStringLiteral("edit"));
        connect(change, &QPushButton::clicked, this, &OrderDetailScreen::openStatusDialog);
        row->addWidget(change, 1);
        m_busyButtons.append(change);
    }
    column->addLayout(row);
    const QString refundPath = QStringLiteral("/orders/%1/refund").arg(order.id);
    if (offersRefund(status) && m_services.router.hasScreen(refundPath)) {
        auto* refund = new LButton(texts.refundOrder, LButtonVariant::outlined, block);
        refund->setObjectName(QStringLiteral("refundButton"));
        refund->setIconName(QStringLiteral("assignment-return"));
        refund->setAccent(LButtonAccent::error);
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
    setBusy(isBusy());
    return block;
}

std::optional<ReceiptData> OrderDetailScreen::receiptData() const {
    if (!m_order)
        return std::nullopt;
    return ReceiptBuilder::fromOrder(m_order->order, m_order->items,
                                     m_services.printSettings.receiptSettings(isRightToLeft()),
                                     ReceiptLabels::current());
}

void OrderDetailScreen::printReceipt() {
    if (const auto data = receiptData())
        PrintDialog::run(m_services.printService, *data, this);
}

void OrderDetailScreen::openStatusDialog() {
    if (!m_order || isBusy())
        return;
    const QList<OrderStatus> statuses =
        allowedStatusChanges(OrderRepository::statusOf(m_order->order));
    if (statuses.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("statusDialog"));
    dialog.setWindowTitle(OrderTexts::current().changeStatus);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(textLabel(OrderTexts::current().changeStatus, &dialog, TextRole::heading));
    std::optional<OrderStatus> chosen;
    for (const OrderStatus status : statuses) {
        auto* option = new QPushButton(&dialog);
        option->setObjectName(QStringLiteral("status-") + statusWire(status));
        option->setFlat(true);
        option->setAccessibleName(statusLabel(status));
        auto* row = new QHBoxLayout(option);
        row->addWidget(new StatusPill(statusLook(status), StatusPill::Size::small, option));
        row->addSpacing(12);
        row->addWidget(textLabel(statusLabel(status), option, TextRole::body), 1);
        option->setMinimumHeight(row->sizeHint().height());
        connect(option, &QPushButton::clicked, &dialog, [&dialog, &chosen, status] {
            chosen = status;
            dialog.accept();
        });
        column->addWidget(option);
    }
    if (dialog.exec() == QDialog::Accepted && chosen)
        changeStatusTo(*chosen);
}

void OrderDetailScreen::changeStatusTo(OrderStatus status) {
    const OrderTexts& texts = OrderTexts::current();
    OrderRepository& repository = m_services.repository;
    const QString id = m_id;
    // The choice among the statuses was the question.
    m_runner->run(
        {.title = texts.changeStatus, .question = QString(), .doneMessage = texts.statusUpdated},
        [&repository, id, status] { return repository.updateStatus(id, status); });
}

bool OrderDetailScreen::isBusy() const {
    return m_runner->isBusy();
}

void OrderDetailScreen::setBusy(bool busy) {
    for (qsizetype i = 0; i < m_busyButtons.size(); ++i) {
        m_busyButtons[i]->setActionEnabled(!busy);
        if (i == 0)
            m_busyButtons[i]->setLoading(busy);
    }
}
