/*
 * Puts a header, a stacked body and a summary in one column and keeps them in step with the cart.
 * Data comes in through the notifier's changed signal, on which render() reads the whole state
 * again. Taps go the other way: the event filter on the list's viewport asks the delegate which
 * part was hit, and tapPart() turns that part into a cart operation or a dialog whose callback
 * runs one. The panel holds no copy of the cart, so nothing here updates a widget right after an
 * operation; that is left to the signal.
 */
#include "features/pos/ui/widgets/cart_panel.h"

#include "core/utils/base_currency_symbol.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/ui/pos_texts.h"
#include "features/pos/ui/widgets/cart_line_delegate.h"
#include "features/pos/ui/widgets/cart_line_dialogs.h"
#include "features/pos/ui/widgets/cart_line_model.h"
#include "features/pos/ui/widgets/order_summary_rows.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/l_empty_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

// The order matters. The view, model and delegate exist before the event filter is installed,
// because the filter uses them, and render() runs last, because it touches widgets from the
// header, the body and the summary.
CartPanel::CartPanel(CartNotifier& cart, AppDatabase& db, NetworkImageLoader* images,
                     QWidget* parent)
    : QWidget(parent)
    , m_cart(cart) {
    setObjectName("cartPanel");
    const PosTexts& texts = PosTexts::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeader(layout);

    m_body = new QStackedWidget(this);
    m_empty = new LEmptyState(QStringLiteral("cart"), texts.cartEmpty, texts.cartEmptyHint, {}, {},
                              m_body);
    m_view = new QListView(m_body);
    m_view->setObjectName("cartLines");
    m_model = new CartLineModel(cart, db, images, this);
    m_delegate = new CartLineDelegate(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The delegate is given the viewport's width as the row width, so there is nothing to scroll
    // to sideways.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSpacing(0);
    m_view->setContentsMargins(0, 4, 0, 4);
    // Leaves the viewport unfilled, so that the colour paintEvent() gives the panel can show
    // through.
    m_view->viewport()->setAutoFillBackground(false);
    // Mouse and resize events of a scroll area arrive at its viewport, so a filter on the view
    // itself would miss the taps.
    m_view->viewport()->installEventFilter(this);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_view);
    // The stretch gives the body the spare height, while the header and the summary keep their
    // own.
    layout->addWidget(m_body, 1);
    buildSummary(layout);

    connect(&m_cart, &CartNotifier::changed, this, &CartPanel::render);
    // The symbol can change while the cart does not, so it needs a connection of its own.
    connect(&BaseCurrencySymbol::shared(), &BaseCurrencySymbol::changed, this, &CartPanel::render);
    render();
}

void CartPanel::buildHeader(QVBoxLayout* layout) {
    const PosTexts& texts = PosTexts::current();
    auto* header = new QWidget(this);
    header->setObjectName("cartHeader");
    header->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(header, look::Component::header);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    auto* icon = new QLabel(header);
    look::setIconPixmap(icon, "cart", look::Tone::primary, 22);
    row->addWidget(icon);
    auto* title = new QLabel(texts.cart, header);
    look::setTextRole(title, TextRole::heading);
    row->addWidget(title);
    m_countPill = new QLabel(header);
    m_countPill->setObjectName("cartCount");
    look::setComponent(m_countPill, look::Component::pill);
    look::setTone(m_countPill, look::Tone::primary);
    row->addWidget(m_countPill);
    row->addStretch(1);
    m_clear = new QPushButton(texts.clearCart, header);
    m_clear->setObjectName("clearCartButton");
    look::setIcon(m_clear, "cart-remove", look::Tone::error);
    m_clear->setFlat(true);
    m_clear->setCursor(Qt::PointingHandCursor);
    look::setComponent(m_clear, look::Component::link);
    look::setTone(m_clear, look::Tone::error);
    connect(m_clear, &QPushButton::clicked, this, &CartPanel::confirmClear);
    row->addWidget(m_clear);
    layout->addWidget(header);
}

void CartPanel::buildSummary(QVBoxLayout* layout) {
    const PosTexts& texts = PosTexts::current();
    m_summary = new QWidget(this);
    m_summary->setObjectName("cartSummary");
    m_summary->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(m_summary, look::Component::footer);
    auto* column = new QVBoxLayout(m_summary);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(4);
    // Keeps the handles of the rows, which render() fills through showOrderSummary().
    m_rows = addOrderSummaryRows(m_summary, column, texts.subtotal);
    column->addSpacing(12);
    m_checkout = new LButton(texts.proceedToCheckout, LButtonVariant::primary, m_summary);
    m_checkout->setObjectName("checkoutButton");
    m_checkout->setIconName("cart-checkout");
    m_checkout->setFullWidth(true);
    connect(m_checkout, &QPushButton::clicked, this, [this] {
        // The state is read again at the click, so the signal is not sent for an empty cart even
        // if the button was still enabled.
        if (!m_cart.state().isEmpty())
            emit checkoutRequested();
    });
    column->addWidget(m_checkout);
    layout->addWidget(m_summary);
}

// Sets each widget from the current state and not from what changed, so it may be called at any
// time after the constructor has built them.
void CartPanel::render() {
    const CartState& cart = m_cart.state();
    const PosTexts& texts = PosTexts::current();
    // The fraction is cut, not rounded: a count of 2.75 is shown as 2.
    const qint64 count = qint64(std::trunc(cart.itemCount()));
    m_countPill->setText(texts.itemCount(count));
    m_countPill->setVisible(count > 0);
    m_clear->setVisible(count > 0);
    m_body->setCurrentWidget(cart.isEmpty() ? m_empty : static_cast<QWidget*>(m_view));
    m_summary->setVisible(!cart.isEmpty());
    m_checkout->setEnabled(!cart.isEmpty());
    showOrderSummary(m_rows, cart);
}

// Without a yes from the dialog the cart stays as it is.
void CartPanel::confirmClear() {
    const PosTexts& texts = PosTexts::current();
    if (LConfirmDialog::show(this, texts.confirm, texts.clearCart, texts.confirm, true))
        m_cart.clear();
}

// The part comes as an int because the header only forward-declares the delegate and so cannot
// name its nested enum. A row outside the model is ignored, which also covers an outside caller
// with an outdated row.
void CartPanel::tapPart(int row, int part) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, because lineAt() returns a reference into the model's rows, and the operations below
    // may change those rows while the line is still in use.
    const CartItem line = m_model->lineAt(row);
    // The callbacks below hold this key by value and not the row number, since a row may have
    // moved by the time a dialog answers.
    const QString key = line.cartKey();
    switch (CartLineDelegate::Part(part)) {
    case CartLineDelegate::Part::remove:
        m_cart.removeItem(key);
        break;
    case CartLineDelegate::Part::minus:
        // Works from the copied line: 3 becomes 2, and 1 becomes 0. What zero or less means for
        // the line is left to updateQuantity().
        m_cart.updateQuantity(key, line.quantity - 1);
        break;
    case CartLineDelegate::Part::plus:
        m_cart.updateQuantity(key, line.quantity + 1);
        break;
    case CartLineDelegate::Part::editPrice:
        showCartLineEditDialog(
            this, line, [this, key](double quantity) { m_cart.updateQuantity(key, quantity); });
        break;
    case CartLineDelegate::Part::discount:
        showItemDiscountDialog(
            this, line, [this, key](double discount) { m_cart.updateItemDiscount(key, discount); });
        break;
    case CartLineDelegate::Part::unitChip:
        // Offers the units the model has read so far, which may be an empty list.
        showUnitPicker(this, line, m_model->unitsOf(line.productId),
                       [this, key](const ProductUnit& unit) {
                           m_cart.updateUnit(key, unit.unitId, unit.unitName, unit.factor);
                       });
        break;
    case CartLineDelegate::Part::none:
        break;
    }
}

bool CartPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport()) {
        // Not consumed, so the view still does its own resize handling after the delegate has
        // learned the new width.
        if (event->type() == QEvent::Resize)
            m_delegate->setRowWidth(m_view->viewport()->width());
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint position = mouse->position().toPoint();
            const QModelIndex index = m_view->indexAt(position);
            if (index.isValid() && mouse->button() == Qt::LeftButton) {
                QStyleOptionViewItem option;
                // This also sets the rectangle to that of the whole view, so the row's rectangle
                // must be set after it. The font, rectangle and direction are taken from the view
                // so that partAt() can measure the row as it is laid out on screen.
                option.initFrom(m_view);
                option.font = m_view->font();
                option.rect = m_view->visualRect(index);
                option.direction = m_view->layoutDirection();
                tapPart(index.row(), int(m_delegate->partAt(option, index, position)));
                // Consumes the release for a tap anywhere on a row, even when it hit no part.
                // Other buttons, and taps below the last line, go on to the base class.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CartPanel::paintEvent(QPaintEvent*) {
    // The colour is looked up at each paint, so a change of theme needs no more than a repaint.
    QPainter painter(this);
    painter.fillRect(rect(), ShellColors::current().background);
}
