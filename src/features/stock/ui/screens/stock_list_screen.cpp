/*
 * Builds the stock screen and ties its controls to the shared filters, the product list and the
 * summary. Search, sort and chip choices all go into StockFilters; its changed signal leads to
 * applyFilters, which builds one query and hands it to the list notifier, whose rows the model
 * shows. The summary runs on its own path, from invalidate through the notifier's state to
 * renderSummary. The widgets must exist before the signals are connected and the first reads
 * start, since the handlers use them without checking for null.
 */
#include "features/stock/ui/screens/stock_list_screen.h"

#include "core/db/database.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/stock/data/stock_repository.h"
#include "features/stock/providers/stock_providers.h"
#include "features/stock/ui/models/stock_list_model.h"
#include "features/stock/ui/stock_texts.h"
#include "features/stock/ui/widgets/stock_adjustment_sheet.h"
#include "features/stock/ui/widgets/stock_tile_delegate.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/title_search.h"
#include "shared/widgets/visible_rows.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The other chip has an empty key, so a tapped key that differs from this one means all stock.
const QString lowChipKey = QStringLiteral("low");

QToolButton* stockToolButton(const QString& name, const QString& icon, const QString& tip,
                             QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    look::setIcon(button, icon, look::Tone::normal);
    return button;
}

} // namespace

StockListScreen::StockListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_list(std::make_unique<ProductListNotifier>(
          [&repository = services.repository](ProductPageQuery query, ProductKeyRange range,
                                              std::optional<qint64> count) {
              // The capture binds to the repository itself, not to the constructor's parameter, so
              // it stays valid after the constructor returns; the repository must outlive the
              // list.
              return repository.getRows(std::move(query), range, count);
          },
          services.database))
    , m_summary(
          std::make_unique<StockSummaryNotifier>(services.repository, services.lowStockThreshold)) {
    setObjectName(QStringLiteral("stockListScreen"));
    // The search field opens closed and empty: a search left from an earlier
    // visit would narrow the list with no field to show it.
    m_services.filters.setSearch(QString());
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    buildSummary(layout);
    buildChips(layout);
    m_body = new LListBody({.icon = QStringLiteral("inventory"),
                            .title = StockTexts::current().noData,
                            .subtitle = {},
                            .action = {},
                            .onAction = {}},
                           this);
    QListView* view = m_body->view();
    view->setObjectName(QStringLiteral("stockList"));
    m_model = new StockListModel(
        *m_list, m_services.lowStockThreshold,
        [&variants = m_services.variants](QString id) { return variants.getByProduct(id); }, this);
    m_delegate = new StockTileDelegate(view);
    view->setModel(m_model);
    view->setItemDelegate(m_delegate);
    // A repaint alone would keep the old row heights, so a card's size is asked for again when its
    // content changes.
    connect(m_model, &StockListModel::heightsChanged, view, &QListView::doItemsLayout);
    // A variant card grows when it opens.
    view->setUniformItemSizes(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    // Scrolling by whole rows would jump past a tall open card.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setFrameShape(QFrame::NoFrame);
    connect(view, &QListView::clicked, this,
            [this](const QModelIndex& index) { activate(index.row()); });
    connect(view, &QListView::activated, this,
            [this](const QModelIndex& index) { activate(index.row()); });
    followVisibleRows(view, this,
                      [this](int first, int last) { m_list->setVisibleRows(first, last); });
    layout->addWidget(m_body, 1);

    // The search was cleared above before these connections were made, so that did not call
    // applyFilters while the chips were still missing.
    connect(m_list.get(), &ProductListNotifier::changed, this, &StockListScreen::renderList);
    connect(m_summary.get(), &StockSummaryNotifier::changed, this, &StockListScreen::renderSummary);
    connect(&m_services.filters, &StockFilters::changed, this, &StockListScreen::applyFilters);
    connect(&m_services.lowStockThreshold, &LowStockThresholdNotifier::changed, this, [this] {
        // Only the low-stock query contains the threshold; in the full list a new one changes the
        // levels, which the model reports itself.
        if (m_services.filters.state().lowOnly)
            applyFilters();
    });
    // The sort and the low-stock choice may remain from an earlier visit, so the chips and the
    // query are set from the state and not from defaults.
    applyFilters();
    m_summary->invalidate();
}

// Defined here, where the notifiers held by unique_ptr are complete types; the header only
// declares them forward.
StockListScreen::~StockListScreen() = default;

QListView* StockListScreen::view() const {
    return m_body->view();
}

void StockListScreen::buildHeader(QVBoxLayout* layout) {
    const StockTexts& texts = StockTexts::current();
    auto* header = new QHBoxLayout;
    m_search =
        new TitleSearch(header, this, {texts.stockManagement, texts.search, texts.closeSearch},
                        QStringLiteral("stockSearch"));
    connect(m_search->field(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_services.filters.setSearch(text); });
    // If the field has already emptied itself on closing, this second call finds the same text and
    // emits nothing.
    connect(m_search, &TitleSearch::closed, this,
            [this] { m_services.filters.setSearch(QString()); });
    auto* sort =
        stockToolButton(QStringLiteral("sortButton"), QStringLiteral("swap"), texts.sortBy, this);
    sort->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(sort);
    const std::pair<QString, StockSort> sorts[] = {
        {texts.sortName, StockSort::name},
        {texts.sortQuantityAsc, StockSort::quantityAsc},
        {texts.sortQuantityDesc, StockSort::quantityDesc},
        {texts.sortValueDesc, StockSort::valueDesc}};
    // Each action copies its order, because the loop variable is gone by the time the menu is
    // used.
    for (const auto& [label, value] : sorts)
        menu->addAction(label, this, [this, value = value] { m_services.filters.setSort(value); });
    sort->setMenu(menu);
    header->addWidget(sort);
    // Without a router the button is left out, so its handler can use the pointer unchecked.
    if (m_services.router) {
        auto* opening = stockToolButton(QStringLiteral("openingInventoryButton"),
                                        QStringLiteral("warehouse"), texts.openingInventory, this);
        connect(opening, &QToolButton::clicked, this,
                [this] { m_services.router->pushNamed(QStringLiteral("opening-inventory")); });
        header->addWidget(opening);
    }
    layout->addLayout(header);
}

void StockListScreen::buildSummary(QVBoxLayout* layout) {
    const StockTexts& texts = StockTexts::current();
    m_summaryStack = new QStackedWidget(this);
    auto* loading = new QProgressBar(m_summaryStack);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    loading->setRange(0, 0);
    loading->setTextVisible(false);
    loading->setMaximumHeight(4);
    auto* nothing = new QWidget(m_summaryStack);
    auto* cards = new QWidget(m_summaryStack);
    auto* row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    // The position in this array is the figure's index in renderSummary: 0 products, 1 value, 2
    // low stock.
    const std::pair<QString, QString> parts[] = {
        {QStringLiteral("inventory"), texts.totalProducts},
        {QStringLiteral("payments"), texts.totalStockValue},
        {QStringLiteral("warning"), texts.lowStockItems}};
    for (int i = 0; i < 3; ++i) {
        auto* card = new QFrame(cards);
        card->setObjectName(QStringLiteral("summaryCard%1").arg(i));
        look::setComponent(card, look::Component::card);
        auto* column = new QVBoxLayout(card);
        auto* icon = new QLabel(card);
        icon->setAlignment(Qt::AlignCenter);
        if (i == 0)
            look::setIconPixmap(icon, parts[i].first, look::Tone::primary, 22);
        else
            look::setIconPixmap(icon, parts[i].first, i == 1 ? Hue::green : Hue::amber, 22);
        m_figures[i] = new QLabel(card);
        m_figures[i]->setObjectName(QStringLiteral("summaryFigure%1").arg(i));
        m_figures[i]->setTextFormat(Qt::PlainText);
        m_figures[i]->setAlignment(Qt::AlignCenter);
        look::setTextRole(m_figures[i], TextRole::figure);
        auto* label = new QLabel(parts[i].second, card);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        // Three cards share a narrow window's width.
        label->setWordWrap(true);
        look::setText(label, TextRole::caption, look::Tone::muted);
        column->addWidget(icon);
        column->addWidget(m_figures[i]);
        column->addWidget(label);
        row->addWidget(card, 1);
    }
    // The order of adding sets the page numbers renderSummary uses: 0 loading, 1 blank, 2 cards.
    m_summaryStack->addWidget(loading);
    m_summaryStack->addWidget(nothing);
    m_summaryStack->addWidget(cards);
    // Maximum keeps the summary no taller than it needs and leaves the spare height to the list,
    // which has the stretch.
    m_summaryStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(m_summaryStack);
}

void StockListScreen::buildChips(QVBoxLayout* layout) {
    const StockTexts& texts = StockTexts::current();
    m_chips = new LChipRow(this);
    m_chips->setItems({{QString(), texts.allStock, QStringLiteral("allStockChip")},
                       {lowChipKey, texts.lowStock, QStringLiteral("lowStockChip")}},
                      QString());
    // Choosing the chosen chip again changes nothing.
    connect(m_chips, &LChipRow::chipTapped, this,
            [this](const QString& key) { m_services.filters.setLowOnly(key == lowChipKey); });
    layout->addWidget(m_chips);
}

void StockListScreen::applyFilters() {
    const StockFilters::State& filters = m_services.filters.state();
    m_chips->setSelected(filters.lowOnly ? lowChipKey : QString());
    // The warning icon shows while the Low Stock chip is not chosen.
    for (LChip* chip : m_chips->chips()) {
        // The chip is found by the object name given in buildChips; changing one name without the
        // other would leave the icon as it was.
        if (chip->objectName() != QLatin1String("lowStockChip"))
            continue;
        if (filters.lowOnly) {
            look::clearIcon(chip);
            chip->setIcon(QIcon());
        } else {
            look::setIcon(chip, QStringLiteral("warning"), Hue::amber);
        }
    }
    m_list->setQuery(stockListQuery(filters, m_services.lowStockThreshold.state()));
}

void StockListScreen::renderList() {
    const ProductListState& state = m_list->state();
    m_body->renderRead(state.isLoading, state.error, !state.products.isEmpty());
}

void StockListScreen::renderSummary() {
    const StockSummaryNotifier::State& state = m_summary->state();
    // The bar shows only when there are no figures yet or the last read failed; during a later
    // read the old figures stay, as invalidate keeps the summary.
    if (state.isLoading && !state.summary) {
        m_summaryStack->setCurrentIndex(0);
        return;
    }
    // No summary and no read running: the last one failed, and a blank page takes the cards'
    // place.
    if (!state.summary) {
        m_summaryStack->setCurrentIndex(1);
        return;
    }
    const StockSummary& s = *state.summary;
    m_figures[0]->setText(QString::number(s.totalProducts));
    look::setTone(m_figures[0], look::Tone::primary);
    // Rounded once, when shown, without grouping.
    m_figures[1]->setText(QString::number(std::llround(s.totalValue)));
    look::setHue(m_figures[1], Hue::green);
    m_figures[2]->setText(QString::number(s.lowStockCount));
    // One low product is enough for red; zero is green.
    look::setHue(m_figures[2], s.lowStockCount > 0 ? Hue::red : Hue::green);
    m_summaryStack->setCurrentIndex(2);
}

void StockListScreen::activate(int row) {
    // productAt does not check its row, and this method is public, so rows outside the loaded list
    // stop here.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const Product& product = m_model->productAt(row);
    if (product.hasVariants) {
        m_model->toggleExpanded(row);
        return;
    }
    // If the sheet calls back after the screen is gone, the QPointer is null, as the summary
    // notifier dies with the screen, and nothing is done. Only the summary is told to read again
    // here.
    showStockAdjustmentSheet(this, m_services.repository, product,
                             [summary = QPointer(m_summary.get())] {
                                 if (summary)
                                     summary->invalidate();
                             });
}
