/*
 * Builds the selling screen and turns taps, typed codes and cart changes into calls on the
 * services it was given. A tapped card and a code confirmed with Enter both end in tapProduct,
 * which reads the product's variants and adds either the product itself or the variant picked on
 * the sheet; showCartResult then reports the outcome. The side panel and the cart sheet are two
 * views of one CartNotifier, so swapping them loses no cart lines. Resizing drives applyLayout,
 * which decides which of the two may exist. Reads of variants and codes are asynchronous, so their
 * handlers run after the call that started them has returned.
 */
#include "features/pos/ui/screens/pos_screen.h"

#include "core/db/app_database.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/checkout_state.h"
#include "features/pos/providers/pos_product_filter.h"
#include "features/pos/ui/pos_texts.h"
#include "features/pos/ui/widgets/cart_panel.h"
#include "features/pos/ui/widgets/category_tabs.h"
#include "features/pos/ui/widgets/pos_product_grid.h"
#include "features/pos/ui/widgets/variant_sheet.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/models/product_list_model.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The shared width from which a window counts as wide.
constexpr int wideFrom = 600;
// The screen's own width (beside a side menu, less than the window's) from
// which the cart panel stands beside a grid of two columns of cards, the
// category chips and the lines' amounts whole.
constexpr int cartBesideGridFrom = 720;
// In milliseconds. The refusals in showCartResult stay for 4000, so a run of successful adds is
// announced more briefly than a problem.
constexpr int addedMessageMs = 1200;
const QString scannerLocation = QStringLiteral("/scanner?mode=pos");

} // namespace

PosScreen::PosScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services)) {
    setObjectName("posScreen");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 12, 4);
    buildHeader(header);
    layout->addLayout(header);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    layout->addLayout(m_row, 1);
    // The product area goes into the row before the divider, and applyLayout appends the side
    // panel later, which gives the order grid, rule, panel. The stretch of 6 here pairs with the
    // panel's 4: a row of 1000 pixels splits into roughly 600 and 400. With no panel and the
    // divider hidden, the grid takes the whole row.
    m_productArea = buildProductArea();
    m_divider = new QFrame(this);
    look::setComponent(m_divider, look::Component::rule);
    m_row->addWidget(m_productArea, 6);
    m_row->addWidget(m_divider);
    // The screen is the connection's context, so the cart, which outlives it, stops calling
    // renderBadge once the screen is gone.
    connect(&m_services.cart, &CartNotifier::changed, this, &PosScreen::renderBadge);
    // Laid out once it knows its window's width (its first resize).
    renderBadge();
}

// Dismisses an open cart sheet in the destructor's body, while the pointers that its closed
// handler resets still exist.
PosScreen::~PosScreen() {
    if (m_cartSheet)
        m_cartSheet->dismiss();
}

void PosScreen::buildHeader(QHBoxLayout* header) {
    const PosTexts& texts = PosTexts::current();
    auto* title = new QLabel(texts.pointOfSale, this);
    styleScreenTitle(title);
    header->addWidget(title, 1);
    m_scanButton = new QToolButton(this);
    m_scanButton->setObjectName("scanButton");
    m_scanButton->setAutoRaise(true);
    look::setIcon(m_scanButton, "qr-scan", look::Tone::normal);
    m_scanButton->setIconSize(QSize(24, 24));
    m_scanButton->setToolTip(texts.scanBarcode);
    // The scanner's answer is not used here: the button never adds to the cart.
    connect(m_scanButton, &QToolButton::clicked, this,
            [this] { m_services.router.push(scannerLocation); });
    // The check names the bare route, without the query that scannerLocation carries. Where the
    // router has no such screen the button is hidden, so it cannot push a location that leads
    // nowhere.
    m_scanButton->setVisible(m_services.router.hasScreen(QStringLiteral("/scanner")));
    header->addWidget(m_scanButton);
    m_cartButton = new QToolButton(this);
    m_cartButton->setObjectName("cartButton");
    m_cartButton->setAutoRaise(true);
    look::setIcon(m_cartButton, "cart", look::Tone::normal);
    m_cartButton->setIconSize(QSize(26, 26));
    m_cartButton->setMinimumSize(44, 44);
    m_cartButton->setToolTip(texts.cart);
    connect(m_cartButton, &QToolButton::clicked, this, &PosScreen::openCartSheet);
    header->addWidget(m_cartButton);
    // A child of the cart button and in no layout, so renderBadge has to size and place it by
    // hand, and it disappears together with the button.
    m_badge = new QLabel(m_cartButton);
    m_badge->setObjectName("cartBadge");
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumSize(18, 18);
    look::setComponent(m_badge, look::Component::countBadge);
}

QWidget* PosScreen::buildProductArea() {
    const PosTexts& texts = PosTexts::current();
    auto* area = new QWidget(this);
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search = new LSearchBar(texts.search, LSearchBar::defaultDebounceMs, area);
    m_search->setObjectName("posSearch");
    // The field shows the search the grid filters by: the one kept from an
    // earlier opening (or sign-in), and none once a category chip clears it.
    const auto showSearch = [this] {
        // Writing only on a difference matters while the cashier types: onSearch changes the
        // filter, whose signal comes back here, and setText on an equal text would still move the
        // cursor to the end.
        if (m_search->text() != m_services.filter.posSearchQuery())
            m_search->setText(m_services.filter.posSearchQuery());
    };
    showSearch();
    connect(&m_services.filter, &PosProductFilter::changed, m_search, showSearch);
    connect(m_search, &LSearchBar::searchChanged, this, &PosScreen::onSearch);
    // Enter uses the field's present text rather than the filter's query, which is only updated
    // through searchChanged. An empty field looks nothing up.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (!m_search->text().isEmpty())
            lookUpCode(m_search->text());
    });
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 8, 16, 8);
    searchRow->addWidget(m_search);
    column->addLayout(searchRow);
    m_tabs = new CategoryTabs(m_services.filter, m_services.categories, area);
    column->addWidget(m_tabs);
    column->addSpacing(4);
    // Made before the grid, which takes the model by reference.
    m_model = new ProductListModel(m_services.products, m_services.lowStockThreshold,
                                   m_services.images, this);
    m_grid = new PosProductGrid(m_services.products, *m_model, area);
    connect(m_grid, &PosProductGrid::productTapped, this, &PosScreen::tapProduct);
    column->addWidget(m_grid, 1);
    return area;
}

// The side panel wins if a dismissed sheet has not yet reported that it closed, since both
// pointers can be set for that moment.
CartPanel* PosScreen::cartPanel() const {
    return m_sidePanel ? m_sidePanel : m_sheetPanel;
}

void PosScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyLayout();
}

void PosScreen::applyLayout() {
    const bool wide = window()->width() >= wideFrom && width() >= cartBesideGridFrom;
    // Runs on every resize, so an unchanged mode returns early. m_laidOut lets the first pass
    // through even when the result is narrow, which equals m_wide's initial value. For example, a
    // window of 1000 whose screen has 700 is narrow; at 720 it turns wide.
    if (m_laidOut && wide == m_wide)
        return;
    m_laidOut = true;
    m_wide = wide;
    if (wide) {
        if (m_cartSheet)
            m_cartSheet->dismiss();
        m_sidePanel = new CartPanel(m_services.cart, m_services.database, m_services.images, this);
        connect(m_sidePanel, &CartPanel::checkoutRequested, this,
                [this] { m_services.openCheckout(this); });
        m_row->addWidget(m_sidePanel, 4);
    } else if (m_sidePanel) {
        // Hiding frees the panel's space in the row at once, while deletion waits for the event
        // loop. The pointer is cleared now so that cartPanel() no longer hands out the dying
        // panel, and the next wide layout builds a new one.
        m_sidePanel->hide();
        m_sidePanel->deleteLater();
        m_sidePanel = nullptr;
    }
    m_divider->setVisible(wide);
    m_cartButton->setVisible(!wide);
    // Comes after m_wide is set, because the badge's visibility depends on it.
    renderBadge();
}

QString PosScreen::badgeText(double itemCount) {
    // Truncates before comparing, so 99.5 units show "99" and 100 show "99+".
    const qint64 whole = qint64(std::trunc(itemCount));
    return whole > 99 ? QStringLiteral("99+") : QString::number(whole);
}

void PosScreen::renderBadge() {
    const double count = m_services.cart.state().itemCount();
    m_badge->setText(badgeText(count));
    // The size must be settled before the move, which works back from the button's right edge by
    // the badge's width. "99+" may widen the badge, but its height stays 18.
    m_badge->adjustSize();
    m_badge->resize(std::max(18, m_badge->width()), 18);
    // 6 from the top and 4 from the right edge, in either direction.
    m_badge->move(m_cartButton->width() - m_badge->width() - 4 + 8, 6 - 8);
    m_badge->setVisible(count > 0 && !m_wide);
}

void PosScreen::onSearch(const QString& text) {
    PosProductFilter& filter = m_services.filter;
    filter.setSearchQuery(text);
    // A search looks through every category; clearing it brings none back.
    if (!text.isEmpty()) {
        filter.setSelectedCategory(std::nullopt);
        filter.setSelectedSubcategory(std::nullopt);
    }
}

// A match takes the same path as a tapped card, so a product with variants still opens the variant
// sheet. An unknown code and a failed lookup show the cashier the same message; only the failure
// is logged.
void PosScreen::lookUpCode(const QString& code) {
    bindTask(
        this, m_services.findByCode(code),
        [this](const std::optional<Product>& product) {
            if (product)
                tapProduct(*product);
            else
                MessageBar::show(this, PosTexts::current().productNotFound);
        },
        [this](const QString& error) {
            qCWarning(lcUi).noquote() << "PosScreen: code lookup failed:" << error;
            MessageBar::show(this, PosTexts::current().productNotFound);
        });
}

void PosScreen::tapProduct(const Product& product) {
    bindTask(
        this, m_services.variantsOf(product.id),
        [this, product](const QList<ProductVariant>& variants) {
            qCDebug(lcUi).noquote().nospace()
                << "POS: tapped \"" << product.name << "\" hasVariants=" << product.hasVariants
                << ", dbVariants=" << variants.size() << ", qty=" << product.quantity;
            // The variants actually read decide, not product.hasVariants, which is only logged: a
            // product flagged as having variants but with an empty list is added directly.
            if (variants.isEmpty()) {
                showCartResult(m_services.cart.addProduct(product), product.name, product.quantity);
                return;
            }
            // The choice may come long after this handler has ended, so it holds the screen
            // through a QPointer and the product by value. The sheet receives a fresh read of the
            // variants rather than the list already at hand.
            QPointer<PosScreen> self(this);
            showVariantSheet(this, product, m_services.variantsOf(product.id), m_services.images,
                             [self, product](const std::optional<ProductVariant>& variant) {
                                 // Dropped when the screen went away meanwhile.
                                 if (self && variant)
                                     self->addChosen(product, *variant);
                             });
        },
        [](const QString& error) {
            // Nothing is added and nothing is said.
            qCWarning(lcUi).noquote() << "PosScreen: variants not read:" << error;
        });
}

void PosScreen::addChosen(const Product& product, const ProductVariant& variant) {
    // A variant without a server id is added as it is; placing the order
    // looks the id up.
    qCDebug(lcUi).noquote().nospace()
        << "POS: selected variant \"" << variant.name << "\" id=" << variant.id
        << " serverId=" << variant.serverId.value_or(QStringLiteral("null"))
        << " qty=" << variant.quantity;
    // Stock is checked and reported for the variant, not the product, and the label joins both
    // names, as in "Shirt - Red".
    showCartResult(m_services.cart.addVariant(variant, product, variant.serverId),
                   product.name + QStringLiteral(" - ") + variant.name, variant.quantity);
}

void PosScreen::showCartResult(CartAddResult result, const QString& label, double stock) {
    const PosTexts& texts = PosTexts::current();
    const ShellColors& colors = ShellColors::current();
    switch (result) {
    case CartAddResult::added:
        MessageBar::show(this, texts.addedToCart + QStringLiteral(": ") + label, addedMessageMs);
        break;
    case CartAddResult::outOfStock:
        MessageBar::show(this, label + QStringLiteral(": ") + texts.outOfStock, 4000, colors.error);
        break;
    // Adds the stock's whole part to the out-of-stock text, so a stock of 2.5 ends the message
    // with "(2)".
    case CartAddResult::maxStockReached:
        MessageBar::show(this,
                         label + QStringLiteral(": ") + texts.outOfStock + QStringLiteral(" (") +
                             QString::number(qint64(std::trunc(stock))) + QStringLiteral(")"),
                         4000, colors.error);
        break;
    }
}

void PosScreen::openCartSheet() {
    // One sheet at a time: the pointer is reset only by the closed signal, so a second tap before
    // then does nothing.
    if (m_cartSheet)
        return;
    m_cartSheet = new LBottomSheet(this, {.initial = 0.75, .smallest = 0.4, .largest = 0.95});
    m_cartSheet->setObjectName("cartSheet");
    m_sheetPanel = new CartPanel(m_services.cart, m_services.database, m_services.images,
                                 m_cartSheet->panel());
    m_cartSheet->contentLayout()->addWidget(m_sheetPanel, 1);
    // The checkout is opened over the screen, not over this sheet, because the sheet is dismissed
    // once the sale has emptied the cart.
    connect(m_sheetPanel, &CartPanel::checkoutRequested, this,
            [this] { m_services.openCheckout(this); });
    // The panel lives inside the sheet, so both pointers are cleared together; otherwise
    // cartPanel() could return a deleted panel and the cart button would stay blocked.
    connect(m_cartSheet, &LBottomSheet::closed, this, [this] {
        m_cartSheet = nullptr;
        m_sheetPanel = nullptr;
    });
    // A placed sale empties the cart before its placing ends (a refused one
    // keeps it): the sheet has done its work and goes with the checkout.
    LBottomSheet* sheet = m_cartSheet;
    // Captures the sheet itself, since m_cartSheet is null after closing while this connection
    // lasts as long as the sheet object does. Being the context, the sheet also ends the
    // connection when it is destroyed.
    connect(&m_services.checkout, &CheckoutState::placingOrderChanged, sheet, [this, sheet] {
        // The signal fires when placing starts as well as when it ends; the first test passes over
        // the start, and the second keeps the sheet open after a refused order.
        if (!m_services.checkout.isPlacingOrder() && m_services.cart.state().isEmpty())
            sheet->dismiss();
    });
    m_cartSheet->open();
}
