/*
 * Takes a refund for one order: the user ticks lines, sets quantities and a reason, and confirms,
 * after which the repository processes it. The order is read first and decides which page of the
 * stack is shown; if a refund is possible the form is built and a second read fetches what was
 * refunded earlier. Until that second read succeeds no line can be selected. Ticks and quantities
 * are kept by line id, and refresh derives the rows, the totals and the button from them. The
 * reason and the busy flag live in the shared refund state, whose changed signal updates the form.
 */
#include "features/orders/ui/screens/refund_screen.h"

#include "core/data/document_numbers.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/orders/data/order_texts.h"
#include "features/orders/providers/order_detail_rules.h"
#include "features/orders/providers/refund_state.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/scroll_column.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Plain text shows product names and error messages as they are, without QLabel reading them as
// rich text.
QLabel* refundLabel(const QString& text, QWidget* parent, TextRole role,
                    look::Tone tone = look::Tone::normal, const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    look::setText(label, role, tone);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// A label at the start and a value at the end of one row, larger when
// emphasised; the value label is named.
QHBoxLayout* refundSummaryRow(QWidget* parent, const QString& label, QLabel* value, bool emphasised,
                              std::optional<Hue> hue = std::nullopt) {
    auto* row = new QHBoxLayout;
    const TextRole role = emphasised ? TextRole::subheading : TextRole::body;
    QLabel* caption = refundLabel(label, parent, role);
    // Replaces the role the caller created the label with, so that caption and value match in
    // size.
    look::setText(value, role);
    if (hue) {
        look::setHue(caption, *hue);
        look::setHue(value, *hue);
    }
    row->addWidget(caption, 1);
    row->addWidget(value);
    return row;
}

// A quantity as a real number: a whole one keeps one decimal (2.0).
QString refundQuantityText(double quantity) {
    // Other values use Qt's default of six significant digits without trailing zeros: 2.5 gives
    // 2.5 and 1.23456789 gives 1.23457.
    if (quantity == std::trunc(quantity))
        return QString::number(quantity, 'f', 1);
    return QString::number(quantity);
}

QString refundReasonCaption(RefundReason reason) {
    const OrderTexts& texts = OrderTexts::current();
    // There is no default label, so a compiler can warn when a reason is added without a caption.
    // A value that matches no case falls back to its name below.
    switch (reason) {
    case RefundReason::customerRequest:
        return texts.reasonCustomerRequest;
    case RefundReason::defective:
        return texts.reasonDefective;
    case RefundReason::wrongItem:
        return texts.reasonWrongItem;
    case RefundReason::priceError:
        return texts.reasonPriceError;
    case RefundReason::other:
        return texts.reasonOther;
    }
    return refundReasonName(reason);
}

QPushButton* refundSpinnerButton(const QString& icon, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    look::setComponent(button, look::Component::link);
    look::setIcon(button, icon, look::Tone::normal, 18);
    button->setFixedSize(32, 32);
    return button;
}

} // namespace

RefundScreen::RefundScreen(Services services, QString orderId, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(orderId)) {
    setObjectName(QStringLiteral("refundScreen"));
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, OrderTexts::current().refundOrder)
        ->setObjectName(QStringLiteral("refundTitle"));
    buildStates();
    // The state may change before the form exists, or when none is built, so m_reason is checked
    // here and m_process in refreshButton. Setting the index from code doesn't emit activated, so
    // this can't write back to the state in a loop.
    connect(&m_services.state, &RefundState::changed, this, [this] {
        if (m_reason) {
            const std::optional<RefundReason> reason = m_services.state.reason();
            m_reason->setCurrentIndex(reason ? m_reason->findData(int(*reason)) : -1);
        }
        refreshButton();
    });
    load();
}

// Builds the two pages that don't depend on the order's content. The form and the empty states are
// added to the stack later, once the order is known.
void RefundScreen::buildStates() {
    const OrderTexts& texts = OrderTexts::current();
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("refundStates"));
    m_loading = new LLoadingShimmer(LShimmerType::list, 6, std::nullopt, m_stack);
    m_loading->setObjectName(QStringLiteral("refundLoading"));
    m_stack->addWidget(m_loading);

    m_error = new QWidget(m_stack);
    m_error->setObjectName(QStringLiteral("refundError"));
    auto* error = new QVBoxLayout(m_error);
    error->addStretch(1);
    auto* icon = new QLabel(m_error);
    look::setIconPixmap(icon, QStringLiteral("error"), look::Tone::error, 48);
    icon->setFixedSize(48, 48);
    error->addWidget(icon, 0, Qt::AlignHCenter);
    error->addWidget(refundLabel(texts.error, m_error, TextRole::heading), 0, Qt::AlignHCenter);
    m_errorText = refundLabel({}, m_error, TextRole::body, look::Tone::muted,
                              QStringLiteral("refundOrderError"));
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    error->addWidget(m_errorText);
    error->addStretch(1);
    m_stack->addWidget(m_error);
    layout()->addWidget(m_stack);
}

void RefundScreen::load() {
    m_stack->setCurrentWidget(m_loading);
    bindTask(
        this, m_services.orders.getOrderWithItems(m_id),
        [this](const std::optional<OrderWithItems>& order) { showOrder(order); },
        [this](const QString& error) { showError(error); });
}

void RefundScreen::showError(const QString& error) {
    qCWarning(lcUi).noquote() << "RefundScreen: order read failed:" << error;
    m_errorText->setText(error);
    m_stack->setCurrentWidget(m_error);
    // Sent on failure too, so loaded means that the read has ended and not that there is an order.
    emit loaded();
}

void RefundScreen::showEmpty(const QString& icon, const QString& title, const QString& name) {
    auto* empty = new LEmptyState(icon, title, {}, {}, {}, m_stack);
    empty->setObjectName(name);
    m_stack->addWidget(empty);
    m_stack->setCurrentWidget(empty);
}

void RefundScreen::showOrder(const std::optional<OrderWithItems>& order) {
    const OrderTexts& texts = OrderTexts::current();
    // Stored before the form is built, since the builders and the later refreshes read the order
    // from the member.
    m_order = order;
    // A missing order and an order without a known status both give an empty optional. The missing
    // order is caught first; an unknown status equals neither cancelled nor refunded and so leads
    // to the form.
    const std::optional<OrderStatus> status =
        order ? OrderRepository::statusOf(order->order) : std::nullopt;
    if (!order)
        showEmpty(QStringLiteral("receipt"), texts.noOrdersFound, QStringLiteral("refundMissing"));
    else if (status == OrderStatus::cancelled)
        showEmpty(QStringLiteral("cancel"), texts.cannotRefundCancelled,
                  QStringLiteral("refundCancelled"));
    else if (status == OrderStatus::refunded)
        showEmpty(QStringLiteral("check-circle"), texts.alreadyFullyRefunded,
                  QStringLiteral("refundDone"));
    else {
        // The form comes first, because the callbacks of loadLimits write to its error label and
        // rows. The loaded signal below doesn't wait for the limits, which have a signal of their
        // own.
        buildForm();
        loadLimits();
    }
    emit loaded();
}

void RefundScreen::buildForm() {
    const OrderTexts& texts = OrderTexts::current();
    m_form = new QWidget(m_stack);
    m_form->setObjectName(QStringLiteral("refundForm"));
    auto* outer = new QVBoxLayout(m_form);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(m_form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    m_formLayout = new QVBoxLayout(content);
    m_formLayout->setSpacing(12);
    m_formLayout->addWidget(orderHeader());
    m_formLayout->addWidget(refundLabel(texts.selectItemsToRefund, content, TextRole::subheading));
    m_limitsError = refundLabel({}, content, TextRole::body, look::Tone::error,
                                QStringLiteral("refundLimitsError"));
    m_limitsError->setWordWrap(true);
    m_limitsError->hide();
    m_formLayout->addWidget(m_limitsError);
    // Adds one row per order line, in the order's own sequence. refreshLines pairs rows and limits
    // by index, so leaving a line out or sorting here would give rows the limits of other lines.
    for (const OrderItem& line : m_order->items)
        m_formLayout->addWidget(lineRow(line));
    m_formLayout->addWidget(reasonField());
    auto* noteCaption =
        refundLabel(texts.refundNote, content, TextRole::caption, look::Tone::muted);
    m_formLayout->addWidget(noteCaption);
    m_note = new QPlainTextEdit(content);
    m_note->setObjectName(QStringLiteral("refundNote"));
    m_note->setPlaceholderText(texts.refundNote);
    // Tab moves on to the next field instead of being typed into the note.
    m_note->setTabChangesFocus(true);
    m_note->setFixedHeight(QFontMetrics(m_note->font()).lineSpacing() * 3 + 16);
    m_formLayout->addWidget(m_note);
    m_formLayout->addWidget(summaryCard());
    m_formLayout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
    // The bar sits outside the scroll area, so the button stays visible however many lines the
    // order has.
    outer->addWidget(bottomBar());
    m_stack->addWidget(m_form);
    m_stack->setCurrentWidget(m_form);
    // Has to come after summaryCard, because it writes to the labels made there. With the limits
    // still unread it leaves the lines disabled and works out the totals from an empty selection.
    refresh();
}

QWidget* RefundScreen::orderHeader() {
    const Order& order = m_order->order;
    const OrderTexts& texts = OrderTexts::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(refundSummaryRow(
        body, texts.orderTitle.arg(document_numbers::sale(order)),
        refundLabel(Formatters::dateTime(order.createdAt), body, TextRole::body), false));
    column->addLayout(
        refundSummaryRow(body, texts.grandTotal,
                         refundLabel(Formatters::amount(order.orderAmount), body, TextRole::body,
                                     look::Tone::normal, QStringLiteral("refundOrderTotal")),
                         true));
    return new LCard(body, texts.orderDetails, false);
}

// Builds the card of one order line and records its changing widgets in m_rows. The ticks and
// quantities themselves live in m_selected and m_chosen, from which refreshLines sets the widgets.
QWidget* RefundScreen::lineRow(const OrderItem& line) {
    const OrderTexts& texts = OrderTexts::current();
    LineRow row;
    row.lineId = line.id;
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("refundLine"));
    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    row.check = new QCheckBox(body);
    row.check->setObjectName(QStringLiteral("refundLineCheck"));
    row.check->setAccessibleName(line.productName);
    layout->addWidget(row.check, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    row.name = refundLabel(line.productName, body, TextRole::label, look::Tone::normal,
                           QStringLiteral("refundLineName"));
    row.name->setWordWrap(true);
    column->addWidget(row.name);
    column->addWidget(refundLabel(texts.lineQuantityPrice.arg(refundQuantityText(line.quantity),
                                                              Formatters::amount(line.price)),
                                  body, TextRole::caption, look::Tone::muted));
    row.refunded = refundLabel({}, body, TextRole::fine, look::Tone::error,
                               QStringLiteral("refundLineRefunded"));
    column->addWidget(row.refunded);
    layout->addLayout(column, 1);

    row.spinner = new QFrame(body);
    row.spinner->setObjectName(QStringLiteral("refundSpinner"));
    look::setComponent(row.spinner, look::Component::field);
    auto* spin = new QHBoxLayout(row.spinner);
    spin->setContentsMargins(2, 2, 2, 2);
    spin->setSpacing(4);
    row.minus =
        refundSpinnerButton(QStringLiteral("minus"), QStringLiteral("refundMinus"), row.spinner);
    row.value = refundLabel({}, row.spinner, TextRole::label, look::Tone::normal,
                            QStringLiteral("refundQuantity"));
    row.value->setAlignment(Qt::AlignCenter);
    row.value->setMinimumWidth(28);
    row.plus =
        refundSpinnerButton(QStringLiteral("add"), QStringLiteral("refundPlus"), row.spinner);
    spin->addWidget(row.minus);
    spin->addWidget(row.value);
    spin->addWidget(row.plus);
    layout->addWidget(row.spinner, 0, Qt::AlignVCenter);

    const QString id = line.id;
    // setChecked emits toggled but not clicked. With toggled, the setChecked in refreshLines would
    // call refresh from within itself.
    connect(row.check, &QCheckBox::clicked, this, [this, id](bool checked) {
        m_selected[id] = checked;
        // A line ticked for the first time starts at 1. Unticking keeps the number, so a line set
        // to 3 comes back with 3.
        if (checked && !m_chosen.contains(id))
            m_chosen[id] = 1;
        refresh();
    });
    // Neither handler checks the bounds: refreshLines disables minus at 1 and plus at the
    // remaining quantity. With 3 remaining and 2 chosen, plus stores 3 and is then disabled.
    connect(row.minus, &QPushButton::clicked, this,
            [this, id] { choose(id, m_chosen.value(id, 1) - 1); });
    connect(row.plus, &QPushButton::clicked, this,
            [this, id] { choose(id, m_chosen.value(id, 1) + 1); });
    m_rows.append(row);
    return new LCard(body, {}, false);
}

QWidget* RefundScreen::reasonField() {
    const OrderTexts& texts = OrderTexts::current();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(refundLabel(texts.refundReason, box, TextRole::caption, look::Tone::muted));
    m_reason = new QComboBox(box);
    m_reason->setObjectName(QStringLiteral("refundReason"));
    m_reason->setMinimumHeight(44);
    m_reason->setPlaceholderText(texts.refundReason);
    for (const RefundReason reason : refundReasons)
        m_reason->addItem(refundReasonCaption(reason), int(reason));
    // The reason lives in the state, so one chosen before this form was built is shown again.
    // Index -1 selects nothing and lets the placeholder show.
    const std::optional<RefundReason> chosen = m_services.state.reason();
    m_reason->setCurrentIndex(chosen ? m_reason->findData(int(*chosen)) : -1);
    connect(m_reason, &QComboBox::activated, this, [this](int index) {
        m_services.state.setReason(RefundReason(m_reason->itemData(index).toInt()));
    });
    column->addWidget(m_reason);
    return box;
}

QWidget* RefundScreen::summaryCard() {
    const OrderTexts& texts = OrderTexts::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_unitsValue =
        refundLabel({}, body, TextRole::body, look::Tone::normal, QStringLiteral("refundUnits"));
    column->addLayout(refundSummaryRow(body, texts.refundItems, m_unitsValue, false));
    m_taxValue =
        refundLabel({}, body, TextRole::body, look::Tone::normal, QStringLiteral("refundTax"));
    column->addLayout(refundSummaryRow(body, texts.tax, m_taxValue, false));
    auto* rule = new QFrame(body);
    look::setComponent(rule, look::Component::divider);
    column->addWidget(rule);
    m_amountValue =
        refundLabel({}, body, TextRole::body, look::Tone::normal, QStringLiteral("refundAmount"));
    column->addLayout(refundSummaryRow(body, texts.refundAmount, m_amountValue, true, Hue::red));
    return new LCard(body, texts.refundSummary, false);
}

QWidget* RefundScreen::bottomBar() {
    auto* bar = new QFrame(m_form);
    look::setComponent(bar, look::Component::footer);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 12);
    m_process = new LButton(OrderTexts::current().processRefund, LButtonVariant::primary, bar);
    m_process->setObjectName(QStringLiteral("processRefundButton"));
    m_process->setAccent(LButtonAccent::error);
    m_process->setFullWidth(true);
    m_process->setMinimumHeight(48);
    connect(m_process, &QPushButton::clicked, this, &RefundScreen::confirmAndProcess);
    row->addWidget(m_process);
    return bar;
}

// Reads how much of the order was refunded earlier and turns it into a limit per line. Loading and
// failed have the same effect on the selection: selectedItems returns nothing and the checkboxes
// stay disabled, so no refund can start from here without known limits. A failure also shows its
// text above the lines, and limitsLoaded is sent whether the read succeeds or fails.
void RefundScreen::loadLimits() {
    m_limitsState = LimitsState::loading;
    bindTask(
        this, m_services.refunds.getRefundedByKey(m_id),
        [this](const QHash<QString, double>& byKey) {
            // The limits are computed from the same item list as the rows, and refreshLines counts
            // on index i meaning the same line in both.
            m_limits = refundLineLimits(m_order->items, byKey);
            m_limitsState = LimitsState::loaded;
            refresh();
            emit limitsLoaded();
        },
        [this](const QString& error) {
            qCWarning(lcUi).noquote() << "RefundScreen: refunded quantities not read:" << error;
            m_limitsState = LimitsState::failed;
            m_limitsError->setText(OrderTexts::current().errorLine.arg(error));
            m_limitsError->show();
            refresh();
            emit limitsLoaded();
        });
}

void RefundScreen::choose(const QString& lineId, int quantity) {
    m_chosen[lineId] = quantity;
    refresh();
}

// The one source for the totals, the button and the request itself, so the amount shown is worked
// out from the same items that are sent. Empty while the order or the limits are missing.
QList<RefundItem> RefundScreen::selectedItems() const {
    if (!m_order || m_limitsState != LimitsState::loaded)
        return {};
    return selectedRefundItems(m_order->items, m_limits, m_selected, m_chosen);
}

void RefundScreen::refresh() {
    refreshLines();
    refreshSummary();
    refreshButton();
}

void RefundScreen::refreshLines() {
    const bool known = m_limitsState == LimitsState::loaded;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const LineRow& row = m_rows[i];
        const RefundLineLimit limit = known ? m_limits.value(i) : RefundLineLimit{};
        const bool refundable = known && limit.refundable();
        const bool selected = refundable && m_selected.value(row.lineId);
        row.check->setEnabled(refundable);
        row.check->setChecked(selected);
        // Faint marks a line that can't be refunded any more; while the limits are unknown the
        // name keeps its normal tone.
        look::setTone(row.name, known && !refundable ? look::Tone::faint : look::Tone::normal);
        row.refunded->setVisible(limit.alreadyRefunded > 0);
        row.refunded->setText(
            OrderTexts::current().lineRefunded.arg(refundQuantityText(limit.alreadyRefunded)));
        row.spinner->setVisible(selected);
        if (!selected)
            continue;
        // A line without a stored number counts as 1. std::clamp needs an upper bound of at least
        // 1 here, so refundable() must not be true for a line with nothing remaining. With 3
        // chosen of 3 remaining, minus is enabled and plus isn't.
        const int value = std::clamp(m_chosen.value(row.lineId, 1), 1, limit.remaining);
        row.value->setText(QString::number(value));
        row.minus->setEnabled(value > 1);
        row.plus->setEnabled(value < limit.remaining);
    }
}

void RefundScreen::refreshSummary() {
    const RefundTotals totals = refundTotals(selectedItems());
    m_unitsValue->setText(QString::number(totals.units));
    m_taxValue->setText(Formatters::amount(totals.tax));
    m_amountValue->setText(Formatters::amount(totals.amount));
}

// Also runs when the shared state changes, at which point the button may not exist yet. Label,
// icon and loading display follow the busy flag; pressing needs an idle state, at least one
// selected item and a reason.
void RefundScreen::refreshButton() {
    if (!m_process)
        return;
    const OrderTexts& texts = OrderTexts::current();
    const bool busy = m_services.state.isLoading();
    m_process->setLabel(busy ? texts.processingRefund : texts.processRefund);
    m_process->setIconName(busy ? QString() : QStringLiteral("assignment-return"));
    m_process->setLoading(busy);
    m_process->setEnabled(!busy && !selectedItems().isEmpty() && m_services.state.reason());
}

void RefundScreen::confirmAndProcess() {
    // The items and the reason are copied before the dialog opens, so what the user confirms is
    // what gets sent, even if the selection or the state changes meanwhile. The checks repeat the
    // conditions of refreshButton rather than lean on the button being disabled.
    const QList<RefundItem> items = selectedItems();
    const std::optional<RefundReason> reason = m_services.state.reason();
    if (items.isEmpty() || !reason || m_services.state.isLoading())
        return;
    const OrderTexts& texts = OrderTexts::current();
    const QString amount = Formatters::amount(refundTotals(items).amount);
    const QString question =
        texts.refundQuestion + QStringLiteral("\n\n") + texts.refundAmountLine.arg(amount);
    // The dialog runs its own event loop, in which the screen can be deleted. self turns null
    // then, and no member may be touched after that.
    QPointer<RefundScreen> self(this);
    if (!LConfirmDialog::show(this, question, texts.processRefund, texts.processRefund, true) ||
        !self)
        return;
    // An empty note is sent as no note; one made of blanks is kept as typed.
    const QString text = m_note->toPlainText();
    const std::optional<QString> note = text.isEmpty() ? std::nullopt : std::optional(text);
    // The callbacks hold these pointers instead of going through the screen, so the state and the
    // router have to outlive the request.
    RefundState* state = &m_services.state;
    Router* router = &m_services.router;
    state->setLoading(true);
    // The loading flag outlives the screen: it is settled whether or not the
    // screen is still open when the refund ends.
    bindTask(
        state, m_services.refunds.processRefund(m_id, items, *reason, note),
        [self, state, router](const QString& refundId) {
            state->setLoading(false);
            // With the screen gone there is nothing to pop: the router would take away whatever
            // page is open by then.
            if (!self)
                return;
            MessageBar::show(self, OrderTexts::current().refundProcessed, 4000,
                             ShellColors::current().primary);
            // Sent before the pop, which may delete the screen; nothing uses self afterwards.
            emit self->refunded(refundId);
            router->pop();
        },
        [self, state](const QString& error) {
            // Ticks, quantities and note are left alone, so the user can try again from the same
            // form.
            state->setLoading(false);
            qCWarning(lcUi).noquote() << "RefundScreen: refund failed:" << error;
            if (self)
                MessageBar::show(self, OrderTexts::current().errorLine.arg(error), 4000,
                                 ShellColors::current().error);
        });
}
