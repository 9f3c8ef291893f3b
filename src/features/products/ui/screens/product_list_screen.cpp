#include "features/products/ui/screens/product_list_screen.h"

#include "features/products/data/product_repository.h"
#include "features/products/providers/category_chips.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/product_texts.h"
#include "features/products/ui/widgets/product_list_tile.h"
#include "features/products/ui/widgets/quick_product_sheets.h"
#include "shared/app/app_context.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/message_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The next page is asked for this close to the list's end.
constexpr int loadMoreDistance = 300;

// The base currency's symbol; empty until the currencies are kept.
const QString currencySymbol;

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QString chipLabel(const Category& category) {
    const bool rtl = QLocale().textDirection() == Qt::RightToLeft;
    return rtl && category.nameAr ? *category.nameAr : category.name;
}

QPushButton* chip(const QString& text, bool selected, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        "QPushButton{border:1px solid #D1D5DB;border-radius:14px;padding:4px 12px;}"
        "QPushButton:checked{background:#2563EB;color:white;border-color:#2563EB;}");
    return button;
}

QWidget* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet("color:#E5E7EB;");
    return line;
}

} // namespace

ProductListScreen::ProductListScreen(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_list(std::make_unique<ProductListNotifier>(context.productRepository())) {
    const ProductTexts& texts = ProductTexts::current();
    auto* layout = new QVBoxLayout(this);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(texts.products, this);
    title->setStyleSheet("font-size:18pt;font-weight:700;");
    header->addWidget(title, 1);
    auto* sort = new QToolButton(this);
    sort->setObjectName("sortButton");
    sort->setText(texts.sortBy);
    sort->setToolTip(texts.sortBy);
    sort->setPopupMode(QToolButton::InstantPopup);
    auto* sortMenu = new QMenu(sort);
    const std::pair<QString, ProductSort> sorts[] = {{texts.nameAsc, ProductSort::nameAsc},
                                                     {texts.priceAsc, ProductSort::priceAsc},
                                                     {texts.priceDesc, ProductSort::priceDesc},
                                                     {texts.newest, ProductSort::newest}};
    for (const auto& [label, value] : sorts)
        sortMenu->addAction(label, this, [this, value = value] { m_list->setSort(value); });
    sort->setMenu(sortMenu);
    header->addWidget(sort);
    layout->addLayout(header);

    auto* search = new LSearchBar({}, LSearchBar::defaultDebounceMs, this);
    search->setObjectName("productSearch");
    connect(search, &LSearchBar::searchChanged, this,
            [this](const QString& text) { m_list->setSearch(text); });
    layout->addWidget(search);

    m_chipRows = new QVBoxLayout;
    m_topChips = new QHBoxLayout;
    m_topChips->setSpacing(8);
    m_subChips = new QHBoxLayout;
    m_subChips->setSpacing(6);
    m_chipRows->addLayout(m_topChips);
    m_chipRows->addLayout(m_subChips);
    layout->addLayout(m_chipRows);

    m_body = new QStackedWidget(this);
    m_shimmer = new LLoadingShimmer(LShimmerType::list, 6, std::nullopt, m_body);
    m_empty =
        new LEmptyState(QStringLiteral("inventory"), texts.noProductsFound, {}, {}, {}, m_body);
    m_error = new QLabel(m_body);
    m_error->setObjectName("loadError");
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* rowsHost = new QWidget(m_scroll);
    auto* rowsLayout = new QVBoxLayout(rowsHost);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    rowsLayout->addLayout(m_rows);
    auto* spinner = new QProgressBar(rowsHost);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(120);
    m_loadingMore = spinner;
    rowsLayout->addWidget(m_loadingMore, 0, Qt::AlignHCenter);
    rowsLayout->addStretch(1);
    m_scroll->setWidget(rowsHost);
    for (QWidget* page :
         {m_shimmer, m_empty, static_cast<QWidget*>(m_error), static_cast<QWidget*>(m_scroll)})
        m_body->addWidget(page);
    layout->addWidget(m_body, 1);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ProductListScreen::onScroll);
    connect(m_list.get(), &ProductListNotifier::changed, this, &ProductListScreen::render);
    connect(&context.productCategories(), &ProductCategoryListProvider::changed, this,
            &ProductListScreen::renderChips);
    connect(&context.lowStockThreshold(), &LowStockThresholdNotifier::changed, this,
            &ProductListScreen::rebuildTiles);
    // Desktop form of pull-to-refresh.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { m_list->reload(); });

    renderChips();
    m_list->reload();
}

ProductListScreen::~ProductListScreen() = default;

QList<ProductListTile*> ProductListScreen::tiles() const {
    QList<ProductListTile*> list;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto* tile = qobject_cast<ProductListTile*>(m_rows->itemAt(i)->widget()))
            list.append(tile);
    return list;
}

void ProductListScreen::render() {
    const ProductListState& state = m_list->state();
    m_loadingMore->setVisible(state.isLoadingMore);
    if (state.isLoading) {
        m_body->setCurrentWidget(m_shimmer);
    } else if (!state.error.isEmpty() && state.products.isEmpty()) {
        m_error->setText(QStringLiteral("Error: ") + state.error);
        m_body->setCurrentWidget(m_error);
    } else if (state.products.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_scroll);
    }
    if (!state.error.isEmpty() && !state.products.isEmpty())
        MessageBar::show(this, QStringLiteral("Error: ") + state.error);

    // Pages only grow the list; anything else is drawn afresh.
    bool grows = state.products.size() >= m_shownIds.size();
    for (qsizetype i = 0; grows && i < m_shownIds.size(); ++i)
        grows = state.products[i].id == m_shownIds[i];
    if (grows)
        appendTiles(m_shownIds.size());
    else
        rebuildTiles();
}

void ProductListScreen::rebuildTiles() {
    clearLayout(m_rows);
    m_shownIds.clear();
    appendTiles(0);
}

void ProductListScreen::appendTiles(qsizetype from) {
    const int threshold = m_context.lowStockThreshold().state();
    const QList<Product>& products = m_list->state().products;
    for (qsizetype i = from; i < products.size(); ++i) {
        const Product& product = products[i];
        if (!m_shownIds.isEmpty())
            m_rows->addWidget(divider(this));
        auto* tile =
            new ProductListTile(product, threshold, currencySymbol, &m_context.images(), this);
        connect(tile, &ProductListTile::longPressed, this, [this, product] {
            showQuickEditProduct(this, m_context.productRepository(), product);
        });
        connect(tile, &ProductListTile::deleteRequested, this,
                [this, product] { confirmDelete(product); });
        m_rows->addWidget(tile);
        m_shownIds.append(product.id);
    }
}

void ProductListScreen::renderChips() {
    const ProductTexts& texts = ProductTexts::current();
    const QList<Category> categories = m_context.productCategories().state();
    const ProductListState& state = m_list->state();
    clearLayout(m_topChips);
    clearLayout(m_subChips);

    const QList<Category> roots = topLevelCategories(categories);
    if (!roots.isEmpty()) {
        QPushButton* all = chip(texts.all, !state.selectedCategoryId, this);
        connect(all, &QPushButton::clicked, this, [this] {
            m_list->selectCategory(std::nullopt, m_context.productCategories().state());
            renderChips();
        });
        m_topChips->addWidget(all);
        for (const Category& c : roots) {
            QPushButton* button = chip(chipLabel(c), state.selectedCategoryId == c.id, this);
            connect(button, &QPushButton::clicked, this, [this, id = c.id] {
                m_list->selectCategory(id, m_context.productCategories().state());
                renderChips();
            });
            m_topChips->addWidget(button);
        }
        m_topChips->addStretch(1);
    }
    if (!state.selectedCategoryId)
        return;
    const QList<Category> children = childCategories(categories, *state.selectedCategoryId);
    if (children.isEmpty())
        return;
    QPushButton* all = chip(texts.all, !state.selectedSubCategoryId, this);
    connect(all, &QPushButton::clicked, this, [this] {
        m_list->selectSubCategory(std::nullopt, m_context.productCategories().state());
        renderChips();
    });
    m_subChips->addWidget(all);
    for (const Category& c : children) {
        QPushButton* button = chip(chipLabel(c), state.selectedSubCategoryId == c.id, this);
        connect(button, &QPushButton::clicked, this, [this, id = c.id] {
            m_list->selectSubCategory(id, m_context.productCategories().state());
            renderChips();
        });
        m_subChips->addWidget(button);
    }
    m_subChips->addStretch(1);
}

void ProductListScreen::onScroll(int value) {
    if (value > m_scroll->verticalScrollBar()->maximum() - loadMoreDistance)
        m_list->loadMore();
}

QCoro::Task<void> ProductListScreen::confirmDelete(Product product) {
    const ProductTexts& texts = ProductTexts::current();
    if (!LConfirmDialog::show(this, texts.deleteQuestion, texts.deleteTitle, {}, true))
        co_return;
    QPointer<ProductListScreen> self(this);
    try {
        auto deletion = m_list->deleteProduct(product.id);
        co_await deletion;
    } catch (const std::exception&) {
        // The row stays; a failed deletion shows nothing.
        co_return;
    }
    if (self)
        MessageBar::show(this, texts.productDeleted);
}
