/*
 * Builds the checkout sheet and keeps it in step with the cart and the checkout state. Input goes
 * one way: tiles, fields and the Apply button write to CheckoutState, whose signals bring the
 * figures and tiles up to date through render() and renderMethods(). Neither of these writes text
 * into the amount fields, so typing is not disturbed. Placing an order runs as a task tied to the
 * checkout state rather than to the sheet, and its callbacks check whether the sheet is still
 * there before touching it.
 */
#include "features/pos/ui/screens/checkout_sheet.h"

#include "core/utils/base_currency_symbol.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/checkout_state.h"
#include "features/pos/ui/pos_texts.h"
#include "features/pos/ui/widgets/customer_picker.h"
#include "features/pos/ui/widgets/number_field.h"
#include "features/products/data/product_units.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int orderMessageMs = 3000;
// Reads the currency symbol on each call, which is why the sheet renders again when that symbol
// changes.
QString amountText(double amount, int places) {
    return Formatters::amount(amount, places, Formatters::baseCurrencySymbol());
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    // Plain text keeps Qt from guessing that a text with angle brackets is markup.
    title->setTextFormat(Qt::PlainText);
    look::setTextRole(title, TextRole::subheading);
    return title;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    look::setComponent(line, look::Component::divider);
    return line;
}

// A box with a label at its start and a figure at its end.
std::pair<QWidget*, QLabel*> figureBox(const QString& label, const QString& objectName,
                                       QWidget* parent) {
    auto* box = new QWidget(parent);
    // Three names come from one: "remaining" names the figure itself, "remainingBox" the box and
    // "remainingLabel" its caption.
    box->setObjectName(objectName + QStringLiteral("Box"));
    // Lets a bare QWidget draw a background given by a style sheet.
    box->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(box, look::Component::note);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    auto* name = new QLabel(label, box);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(objectName + QStringLiteral("Label"));
    auto* value = new QLabel(box);
    value->setObjectName(objectName);
    value->setTextFormat(Qt::PlainText);
    // The stretch goes to the caption, which pushes the figure to the far end; in a right-to-left
    // layout the two swap sides.
    row->addWidget(name, 1);
    row->addWidget(value);
    return {box, value};
}

// The box in the primary tone, or in the error tone while something is owed.
void paintFigureBox(QWidget* box, QLabel* value, look::Tone tone) {
    look::setTone(box, tone);
    // Finds the caption as well as the figure, since both are children of the box, so the whole
    // box changes tone together.
    for (QLabel* label : box->findChildren<QLabel*>())
        look::setTone(label, tone);
    look::setTextRole(value, TextRole::figure);
}

} // namespace

// Builds the widgets first, then connects the signals, then sets the opening amounts. The order
// matters because setting the paid amount below can run render() at once, and render() writes to
// widgets from the body and to the place button.
CheckoutSheet::CheckoutSheet(QWidget* host, Services services)
    : LBottomSheet(host, {.initial = 0.85, .smallest = 0.5, .largest = 0.95})
    , m_services(std::move(services))
    , m_host(host) {
    setObjectName("checkoutSheet");
    const PosTexts& texts = PosTexts::current();

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 0, 12, 8);
    header->setSpacing(10);
    auto* icon = new QLabel(panel());
    look::setIconPixmap(icon, "cart-checkout", look::Tone::primary, 24);
    header->addWidget(icon);
    auto* title = new QLabel(texts.checkout, panel());
    look::setTextRole(title, TextRole::heading);
    header->addWidget(title, 1);
    auto* close = new QToolButton(panel());
    close->setObjectName("closeCheckout");
    close->setAutoRaise(true);
    look::setIcon(close, QStringLiteral("close"), look::Tone::normal, 22);
    close->setToolTip(texts.close);
    connect(close, &QToolButton::clicked, this, &LBottomSheet::dismiss);
    header->addWidget(close);
    contentLayout()->addLayout(header);
    // The body takes all the spare height, so the bar with the place button stays in view beneath
    // it while the body scrolls.
    contentLayout()->addWidget(buildBody(), 1);

    auto* bar = new QWidget(panel());
    bar->setObjectName("checkoutBar");
    bar->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(bar, look::Component::footer);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(20, 12, 20, 16);
    m_place = new LButton(texts.placeOrder, LButtonVariant::primary, bar);
    m_place->setObjectName("placeOrderButton");
    m_place->setIconName("check-circle");
    m_place->setFullWidth(true);
    m_place->setMinimumHeight(48);
    connect(m_place, &QPushButton::clicked, this, &CheckoutSheet::placeOrder);
    barLayout->addWidget(m_place);
    contentLayout()->addWidget(bar);

    CheckoutState& checkout = m_services.checkout;
    connect(&m_services.cart, &CartNotifier::changed, this, &CheckoutSheet::render);
    connect(&BaseCurrencySymbol::shared(), &BaseCurrencySymbol::changed, this,
            &CheckoutSheet::render);
    // The three signals share one member pointer type, which lets them stand in one braced list.
    for (const auto signal :
         {&CheckoutState::paidAmountChanged, &CheckoutState::receivedAmountChanged,
          &CheckoutState::placingOrderChanged})
        connect(&checkout, signal, this, &CheckoutSheet::render);
    // The method and the accounts affect the tiles, the warning and the cash fields but none of
    // the sums, so the lighter renderMethods() is enough.
    connect(&checkout, &CheckoutState::paymentMethodChanged, this, &CheckoutSheet::renderMethods);
    connect(&checkout, &CheckoutState::cashAccountsChanged, this, &CheckoutSheet::renderMethods);
    // Called after the connections, so the answer to a first read reaches this sheet. If an
    // earlier sheet already started the following, the accounts known by then are shown by the
    // explicit renderMethods() below.
    checkout.followCashAccounts();

    // Opening: the paid amount is the grand total, and the default cash
    // customer is chosen when nobody is.
    const SaleTotals totals = m_services.cart.state().totals();
    checkout.setPaidAmount(totals.grandTotal);
    // The field has to be filled by hand, because render() updates its hint but not its text.
    m_paid->setText(plainAmountText(totals.grandTotal, totals.places));
    // Nothing is left to do when the task ends: the choice is stored in the checkout state, which
    // announces it.
    if (!checkout.customerId())
        bindTask(this, checkout.preselectCustomer(), [] {});
    // Drawn explicitly because the setter above is silent when the amount has not changed, for
    // example when the sheet is opened again with the same total.
    renderMethods();
    render();
}

QWidget* CheckoutSheet::buildBody() {
    const PosTexts& texts = PosTexts::current();
    auto* scroll = new QScrollArea(panel());
    scroll->setObjectName("checkoutBody");
    // The body follows the width of the viewport, so the warning label can wrap; with the
    // horizontal bar off, scrolling is vertical.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 4, 20, 16);
    column->setSpacing(10);

    column->addWidget(sectionTitle(texts.orderSummary, body));
    auto* card = new QWidget(body);
    card->setObjectName("summaryCard");
    card->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(card, look::Component::card);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    cardColumn->setSpacing(4);
    // Keeps handles to the row labels, which start without figures; render() fills them from the
    // cart.
    m_summary = addOrderSummaryRows(card, cardColumn, QString());
    column->addWidget(card);

    column->addSpacing(6);
    column->addWidget(sectionTitle(texts.paymentMethod, body));
    column->addWidget(buildMethods(body));
    m_noCashAccount = new QLabel(texts.noCashAccount, body);
    m_noCashAccount->setObjectName("noCashAccount");
    m_noCashAccount->setTextFormat(Qt::PlainText);
    m_noCashAccount->setWordWrap(true);
    look::setText(m_noCashAccount, TextRole::caption, look::Tone::error);
    // Hidden until renderMethods() knows the accounts and finds none for the chosen method.
    m_noCashAccount->hide();
    column->addWidget(m_noCashAccount);
    column->addSpacing(4);
    column->addWidget(divider(body));
    m_customers = new CustomerPicker(m_services.checkout, m_services.contacts, body);
    column->addWidget(m_customers);
    column->addWidget(divider(body));
    column->addSpacing(4);
    column->addWidget(sectionTitle(texts.applyCoupon, body));
    column->addWidget(buildCoupon(body));
    column->addSpacing(6);
    column->addWidget(sectionTitle(texts.paymentDetails, body));
    column->addWidget(buildPayment(body));
    // Takes up leftover height, so the sections stay together at the top of a tall sheet.
    column->addStretch(1);
    // Handed over last, since QScrollArea expects the widget's layout to be in place before
    // setWidget().
    scroll->setWidget(body);
    return scroll;
}

QWidget* CheckoutSheet::buildMethods(QWidget* parent) {
    const PosTexts& texts = PosTexts::current();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The rows must keep the order of the PaymentMethod enumerators. Tiles are appended in this
    // order, and methodButton() and renderMethods() convert between position and method: position
    // 1 is card, so m_methods[1] must be the card tile.
    const std::tuple<PaymentMethod, QString, QString, const char*> methods[] = {
        {PaymentMethod::cash, texts.cash, QStringLiteral("payments"), "methodCash"},
        {PaymentMethod::card, texts.card, QStringLiteral("credit-card"), "methodCard"},
        {PaymentMethod::bankTransfer, texts.bankTransfer, QStringLiteral("bank"), "methodBank"},
    };
    for (const auto& [method, label, icon, name] : methods) {
        auto* tile = new QToolButton(row);
        tile->setObjectName(QLatin1String(name));
        tile->setText(label);
        // Kept on the tile so that renderMethods() can draw the same icon again in another tone.
        tile->setProperty("icon-name", icon);
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        look::setComponent(tile, look::Component::tile);
        tile->setCheckable(true);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tile->setMinimumHeight(84);
        // The method is copied into the lambda, which runs long after the loop's binding and the
        // local table are gone.
        connect(tile, &QToolButton::clicked, this,
                [this, method = method] { m_services.checkout.setPaymentMethod(method); });
        layout->addWidget(tile, 1);
        m_methods.append(tile);
        if (method == PaymentMethod::cash) {
            // The main cash account's code, under the label: the tile's own
            // layout keeps it along the tile's bottom at any width.
            m_cashCode = new QLabel(tile);
            m_cashCode->setObjectName("cashAccountCode");
            m_cashCode->setTextFormat(Qt::PlainText);
            m_cashCode->setAlignment(Qt::AlignCenter);
            // Clicks on the code pass through to the tile, so the whole tile works as one button.
            m_cashCode->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_cashCode->setFixedHeight(16);
            auto* bottom = new QVBoxLayout(tile);
            bottom->setContentsMargins(0, 0, 0, 4);
            bottom->addStretch(1);
            bottom->addWidget(m_cashCode);
        }
    }
    return row;
}

QWidget* CheckoutSheet::buildCoupon(QWidget* parent) {
    const PosTexts& texts = PosTexts::current();
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_coupon = new LTextField(QString(), row);
    m_coupon->setObjectName("couponField");
    m_coupon->setHint(texts.couponCode);
    m_coupon->setPrefixIcon(QStringLiteral("tag"));
    layout->addWidget(m_coupon, 1);
    auto* apply = new LButton(texts.apply, LButtonVariant::outlined, row);
    apply->setObjectName("applyCoupon");
    // Typing alone stores nothing; the code enters the checkout state on Apply, with outer spaces
    // removed, and goes out with the order through orderChoices(). Blank input is ignored.
    connect(apply, &QPushButton::clicked, this, [this] {
        const QString code = m_coupon->text().trimmed();
        if (!code.isEmpty())
            m_services.checkout.setCouponCode(code);
    });
    layout->addWidget(apply, 0, Qt::AlignTop);
    return row;
}

QWidget* CheckoutSheet::buildPayment(QWidget* parent) {
    const PosTexts& texts = PosTexts::current();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_paid = new LTextField(texts.paidAmount, box);
    m_paid->setObjectName("paidField");
    m_paid->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Each edit goes straight to the checkout state, with 0 standing in for text that gives no
    // number. The state's signal then runs render(), which refreshes the remaining amount and the
    // change.
    connect(m_paid, &LTextField::edited, this, [this](const QString&) {
        m_services.checkout.setPaidAmount(fieldNumber(m_paid, 0.0));
    });
    column->addWidget(m_paid);
    std::tie(m_remainingBox, m_remaining) = figureBox(texts.remainingAmount, "remaining", box);
    column->addWidget(m_remainingBox);

    // Groups the received field and the change box, so renderMethods() can show or hide both with
    // one call.
    m_cashOnly = new QWidget(box);
    auto* cash = new QVBoxLayout(m_cashOnly);
    cash->setContentsMargins(0, 0, 0, 0);
    cash->setSpacing(10);
    m_received = new LTextField(texts.receivedAmount, m_cashOnly);
    m_received->setObjectName("receivedField");
    m_received->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    connect(m_received, &LTextField::edited, this, [this](const QString&) {
        m_services.checkout.setReceivedAmount(fieldNumber(m_received, 0.0));
    });
    cash->addWidget(m_received);
    // A local pointer is enough because this box keeps its tone; the remaining box is a member
    // since render() repaints it as the debt comes and goes.
    QWidget* changeBox = nullptr;
    std::tie(changeBox, m_change) = figureBox(texts.changeDue, "change", m_cashOnly);
    paintFigureBox(changeBox, m_change, look::Tone::primary);
    cash->addWidget(changeBox);
    column->addWidget(m_cashOnly);
    return box;
}

QAbstractButton* CheckoutSheet::methodButton(PaymentMethod method) const {
    // QList::value gives a null pointer for a position that has no tile, where operator[] would
    // not be allowed.
    return m_methods.value(int(method));
}

// Brings everything that depends on the payment method or the cash accounts up to date. It works
// from the checkout state alone and changes none of it, so it can run any number of times.
void CheckoutSheet::renderMethods() {
    const PaymentMethod chosen = m_services.checkout.paymentMethod();
    for (qsizetype i = 0; i < m_methods.size(); ++i) {
        QAbstractButton* tile = m_methods[i];
        // The position is the method's number, so with card chosen tile 1 alone is checked and
        // drawn in the primary tone.
        const bool selected = PaymentMethod(i) == chosen;
        tile->setChecked(selected);
        look::setIcon(tile, tile->property("icon-name").toString(),
                      selected ? look::Tone::primary : look::Tone::normal, 26);
    }
    // The cash account's code once read, and the warning when no account
    // would take the chosen method's money.
    const std::optional<SaleCashAccounts>& accounts = m_services.checkout.cashAccounts();
    // The accounts may be unread, or read without a named one; either way the code is cleared and
    // hidden.
    const bool known = accounts && accounts->named;
    m_cashCode->setText(known ? accounts->named->code : QString());
    look::setText(m_cashCode, TextRole::fine, look::Tone::muted);
    m_cashCode->setVisible(known);
    // The warning needs an answer first: while the accounts are unread or their last read failed
    // it stays hidden, since nothing is known about who takes the money.
    m_noCashAccount->setVisible(accounts && !accounts->receiptFor(chosen));
    m_cashOnly->setVisible(chosen == PaymentMethod::cash);
}

// Recomputes all figures from the cart and the checkout state instead of adjusting the old ones,
// so it does not matter which signal called it.
void CheckoutSheet::render() {
    const PosTexts& texts = PosTexts::current();
    const CartState& cart = m_services.cart.state();
    const CheckoutState& checkout = m_services.checkout;
    // A fractional quantity is cut, not rounded: an item count of 2.5 is shown as 2.
    m_summary.firstLabel->setText(texts.itemCount(qint64(std::trunc(cart.itemCount()))));
    showOrderSummary(m_summary, cart);
    // Every figure at the sale's digits, as the order stores them.
    const SaleTotals totals = cart.totals();
    const int places = totals.places;
    // What is still owed, not below zero. For a total of 42.5, paying 40 leaves 2.5 in the error
    // tone, and paying 50 leaves 0 in the primary tone.
    const double remaining =
        std::max(0.0, totals.difference(totals.grandTotal, checkout.paidAmount()));
    m_remaining->setText(amountText(remaining, places));
    paintFigureBox(m_remainingBox, m_remaining,
                   remaining > 0 ? look::Tone::error : look::Tone::primary);
    // Change is counted from the paid amount, not from the grand total: 50 received with 42.5 paid
    // shows 7.5. With nothing received yet the difference is negative and 0 is shown.
    m_change->setText(amountText(
        std::max(0.0, totals.difference(checkout.receivedAmount(), checkout.paidAmount())),
        places));
    // Hints suggest the expected amounts, the total to pay and the paid amount to receive, without
    // replacing what was typed.
    m_paid->setHint(amountText(totals.grandTotal, places));
    m_received->setHint(amountText(totals.rounded(checkout.paidAmount()), places));
    m_place->setLoading(checkout.isPlacingOrder());
    // The tiles are laid out by now; the cash code sits under its label.
    renderMethods();
}

// Checks the input, then starts the placement and leaves the outcome to two callbacks, which may
// run after this sheet is gone.
void CheckoutSheet::placeOrder() {
    // The flag sits in the shared checkout state, so it also stops a sheet that was opened again
    // while an earlier order is still under way.
    if (m_services.checkout.isPlacingOrder())
        return;
    // An amount the parser refused counts as 0: the sale would go out unpaid
    // (or without its change). It stays marked until corrected.
    const bool cash = m_services.checkout.paymentMethod() == PaymentMethod::cash;
    // The received field counts for cash alone; for other methods it is hidden, and an old error
    // there must not block the sale. The paid field comes first, so it gets the focus when both
    // are wrong.
    for (LTextField* field : {m_paid, cash ? m_received : nullptr}) {
        if (field && field->error()) {
            qCDebug(lcUi) << "CheckoutSheet: an amount is not a number; nothing placed";
            field->lineEdit()->setFocus();
            return;
        }
    }
    // Guarded pointers turn null when their widget is deleted, so the callbacks can test them. The
    // host is held separately because the receipt step needs a widget that remains once the sheet
    // is dismissed.
    QPointer<CheckoutSheet> self(this);
    QPointer<QWidget> host = m_host;
    // Copied out of the sheet, so the callback does not reach into m_services after the sheet is
    // deleted.
    const auto afterSale = m_services.afterSale;
    // Not bound to the sheet: a placed order clears the cart even when the
    // sheet was closed meanwhile.
    bindTask(
        &m_services.checkout,
        placeCheckout(m_services.cart, m_services.checkout, m_services.database,
                      m_services.placeOrder),
        [self, host, afterSale](const PlacedSale& sale) {
            // A sheet can still exist while it is closing, so both are tested. If it was closed
            // before the answer came, neither the order message nor the receipt step follows.
            if (self && !self->isClosing()) {
                // Taken before dismissing: the message belongs on the window, which stays, and not
                // on the sheet, which goes.
                QWidget* window = self->window();
                self->dismiss();
                MessageBar::show(window, PosTexts::current().orderNumber + sale.shortNumber(),
                                 orderMessageMs);
                // The callback is optional and the host may have been deleted meanwhile, so each
                // is tested before use.
                if (afterSale && host)
                    afterSale(sale, host);
            }
        },
        [self](const QString& error) {
            // Logged even when the sheet is gone. With the sheet still open the message appears on
            // it, and the sheet is not dismissed, so the choices remain at hand for another try.
            qCWarning(lcUi).noquote() << "CheckoutSheet: order not placed:" << error;
            if (self && !self->isClosing())
                MessageBar::show(self, PosTexts::current().errorLine(error), 4000,
                                 ShellColors::current().error);
        });
}
