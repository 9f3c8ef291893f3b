/*
 * Lets many existing products be changed in one grid and written back together. ProductGridPages
 * reads them, and its signals drive the screen: cleared and pageArrived go to the model, changed
 * goes to render(), as do the edits the model reports. render() derives what is visible from the
 * pages, the model and m_saving, so a change to any of these has to end in a call to it. Saving
 * sends copies of the dirty rows, then either loads afresh or puts the outcomes on the rows.
 */
#include "features/products/ui/screens/quick_product_edit_screen.h"

#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/preferences.h"
#include "features/products/data/product_repository.h"
#include "features/products/ui/grids/edit_grid_model.h"
#include "features/products/ui/grids/grid_dialogs.h"
#include "features/products/ui/grids/grid_reference.h"
#include "features/products/ui/grids/grid_screen_parts.h"
#include "features/products/ui/grids/product_grid_view.h"
#include "features/products/ui/product_grid_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Differs from the entry grid's key, so each of the two screens remembers its own columns.
const QString editColumnsKey = QStringLiteral("qpd_visible_cols");
// A further page is read this close to the grid's end.
constexpr int editLoadMoreDistance = 200;

// Used for the first load's page and for the line under the grid during further loads, so both
// bars have the same width limit.
QProgressBar* busyBar(QWidget* parent) {
    auto* bar = makeProgressBar(parent, QString(), 0);
    bar->setMaximumWidth(120);
    return bar;
}

} // namespace

// The order counts: buildBody() creates m_model, which the column choice and the connections need,
// and retranslate() touches widgets from all four builders. Services holds references, so the
// database, repository and preferences must outlive the screen.
QuickProductEditScreen::QuickProductEditScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_pages(std::make_unique<ProductGridPages>(services.repository))
    , m_columns(std::make_unique<GridColumnChoice>(services.preferences, editColumnsKey,
                                                   editGridColumns())) {
    setObjectName(QStringLiteral("quickProductEditScreen"));
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    buildFilters(layout);
    buildBody(layout);
    buildFooter(layout);
    m_columns->apply(*m_model);
    connect(m_pages.get(), &ProductGridPages::cleared, m_model, &EditGridModel::clear);
    connect(m_pages.get(), &ProductGridPages::pageArrived, m_model, &EditGridModel::append);
    connect(m_pages.get(), &ProductGridPages::changed, this, &QuickProductEditScreen::render);
    // Both signals end in render(), because the dirty count, the badge and the footer's save
    // button depend on what the cells hold.
    connect(m_model, &ProductGridModel::edited, this, &QuickProductEditScreen::render);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &QuickProductEditScreen::render);
    // m_referenceRows is still empty here: labels and filters get their texts at once, and
    // loadReference() brings the choices when its rows arrive.
    retranslate();
    loadReference();
}

// Defaulted here because unique_ptr needs the complete GridColumnChoice to delete it, and the
// header only forward declares that class.
QuickProductEditScreen::~QuickProductEditScreen() = default;

// The two lambdas read m_model when pressed; it is still null while this runs. The cast holds
// because the constructor passes its QVBoxLayout.
void QuickProductEditScreen::buildHeader(QLayout* layout) {
    const GridScreenHeader header = addGridScreenHeader(
        this, static_cast<QBoxLayout*>(layout), QStringLiteral("saveChangesButton"),
        [this] { m_columns->choose(this, *m_model); }, [this] { saveChanges(); });
    m_title = header.title;
    m_save = header.save;
    // The count of modified rows sits on the button's top corner.
    m_dirtyBadge = new QLabel(m_save);
    m_dirtyBadge->setObjectName(QStringLiteral("dirtyBadge"));
    m_dirtyBadge->setAlignment(Qt::AlignCenter);
    m_dirtyBadge->setMinimumWidth(20);
    look::setComponent(m_dirtyBadge, look::Component::pill);
    look::setTone(m_dirtyBadge, look::Tone::error);
    // The badge is in no layout, so nothing moves it when the button changes width; eventFilter()
    // catches the resize and places it again.
    m_save->installEventFilter(this);
}

void QuickProductEditScreen::buildFilters(QLayout* layout) {
    auto* line = new QHBoxLayout;
    m_search = new LSearchBar(ProductGridTexts::current().search, 0, this);
    m_search->setObjectName(QStringLiteral("gridSearch"));
    connect(m_search, &QLineEdit::returnPressed, this, &QuickProductEditScreen::loadProducts);
    line->addWidget(m_search, 1);
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("categoryFilter"));
    m_category->setFixedWidth(140);
    // activated follows a choice by the user, not setCurrentIndex(), so renderCategories() can
    // refill the box without changing m_categoryFilter. An entry without an id stands for no
    // category filter.
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        const QString id = m_category->itemData(index).toString();
        m_categoryFilter = id.isEmpty() ? std::nullopt : std::optional(id);
    });
    line->addWidget(m_category);
    static_cast<QBoxLayout*>(layout)->addLayout(line);
    auto* chips = new QHBoxLayout;
    m_chips = new LChipRow(this);
    m_chips->setObjectName(QStringLiteral("stockChips"));
    // The key is a StockFilter's number written as text by retranslate(), so toInt() gives the
    // filter back.
    connect(m_chips, &LChipRow::chipTapped, this, [this](const QString& key) {
        m_stockFilter = StockFilter(key.toInt());
        m_chips->setSelected(key);
    });
    chips->addWidget(m_chips, 1);
    m_load = new LButton(QString(), LButtonVariant::primary, this);
    m_load->setObjectName(QStringLiteral("loadProductsButton"));
    m_load->setIconName(QStringLiteral("cloud-download"));
    connect(m_load, &QPushButton::clicked, this, &QuickProductEditScreen::loadProducts);
    chips->addWidget(m_load);
    static_cast<QBoxLayout*>(layout)->addLayout(chips);
}

void QuickProductEditScreen::buildBody(QLayout* layout) {
    m_body = new QStackedWidget(this);
    const ProductGridTexts& texts = ProductGridTexts::current();
    m_empty = new LEmptyState(
        QStringLiteral("grid"), texts.loadProducts, {}, texts.loadProducts,
        [this] { loadProducts(); }, m_body);
    m_empty->setObjectName(QStringLiteral("emptyGrid"));
    auto* loadingPage = new QWidget(m_body);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    m_loading = busyBar(loadingPage);
    loadingLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    m_error = new QLabel(m_body);
    m_error->setObjectName(QStringLiteral("loadError"));
    look::setTone(m_error, look::Tone::error);
    // Keeps angle brackets in an error message from being read as markup.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_gridPage = new QWidget(m_body);
    auto* column = new QVBoxLayout(m_gridPage);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new EditGridModel(this);
    m_view = new ProductGridView(m_gridPage);
    m_view->setObjectName(QStringLiteral("editGrid"));
    // The entry grid uses the same delegate with other options: it has cell buttons, no decimal
    // quantities, and today as its first date.
    m_view->setItemDelegate(new ProductGridDelegate(
        {.cellButtons = false, .firstDate = QDate(2020, 1, 1), .decimalQuantity = true}, m_view));
    m_view->setGridModel(m_model);
    m_view->verticalHeader()->hide();
    // The column is addressed by position, so this has to follow setGridModel(). It is repeated
    // after a reset, when the number of columns may differ: with 10 columns index 9 gets the
    // width, with 8 it is index 7.
    m_view->setColumnWidth(m_model->columnCount() - 1, EditGridModel::trailingEditWidth);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_view->setColumnWidth(m_model->columnCount() - 1, EditGridModel::trailingEditWidth);
    });
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &QuickProductEditScreen::onScroll);
    // The range can change without the value moving, for instance when rows are added or the
    // window grows, so the distance to the end is checked then too.
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &QuickProductEditScreen::onScroll);
    column->addWidget(m_view, 1);
    m_loadingMore = busyBar(m_gridPage);
    column->addWidget(m_loadingMore, 0, Qt::AlignHCenter);
    m_endLine = new QLabel(m_gridPage);
    m_endLine->setObjectName(QStringLiteral("endLine"));
    m_endLine->setAlignment(Qt::AlignCenter);
    look::setText(m_endLine, TextRole::caption, look::Tone::muted);
    column->addWidget(m_endLine);
    // render() selects the loading page by index 1, as no field keeps that page. It must stay
    // second in this list, or the index there must change with it.
    for (QWidget* page :
         {static_cast<QWidget*>(m_empty), loadingPage, static_cast<QWidget*>(m_error), m_gridPage})
        m_body->addWidget(page);
    static_cast<QBoxLayout*>(layout)->addWidget(m_body, 1);
}

// A widget rather than a bare layout, so that render() can hide the whole footer while the grid
// has no rows.
void QuickProductEditScreen::buildFooter(QLayout* layout) {
    m_footer = new QWidget(this);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    m_count = new QLabel(m_footer);
    m_count->setObjectName(QStringLiteral("productCount"));
    look::setText(m_count, TextRole::caption, look::Tone::muted);
    footer->addWidget(m_count);
    m_modified = new QLabel(m_footer);
    m_modified->setObjectName(QStringLiteral("modifiedPill"));
    look::setComponent(m_modified, look::Component::pill);
    look::setHue(m_modified, Hue::amber);
    footer->addWidget(m_modified);
    footer->addStretch(1);
    m_footerSave = new LButton(QString(), LButtonVariant::text, m_footer);
    m_footerSave->setObjectName(QStringLiteral("footerSaveButton"));
    m_footerSave->setIconName(QStringLiteral("check"));
    connect(m_footerSave, &QPushButton::clicked, this, &QuickProductEditScreen::saveChanges);
    footer->addWidget(m_footerSave);
    static_cast<QBoxLayout*>(layout)->addWidget(m_footer);
}

// The rows are kept as read, so retranslate() can build the choices for another reading direction
// without going back to the database. A failure is only logged, and the choices stay as they were.
void QuickProductEditScreen::loadReference() {
    bindTask(
        this, readGridReference(m_services.database),
        [this](const GridReferenceRows& rows) {
            m_referenceRows = rows;
            m_model->setReference(gridReferenceOf(rows, layoutDirection() == Qt::RightToLeft));
            renderCategories();
        },
        [](const QString& error) {
            qCWarning(lcUi) << "quick edit: reference data failed:" << error;
        });
}

// Refused during a save because saveChanges() holds row positions that a new load would make
// stale. The search text is read at this moment, while category and stock were stored when the
// user chose them.
void QuickProductEditScreen::loadProducts() {
    if (m_pages->loading() || m_saving)
        return;
    m_pages->load(
        {.search = m_search->text(), .categoryId = m_categoryFilter, .stock = m_stockFilter});
}

// With a maximum of 1000 the next page is asked for from 801 on. When all rows fit, the maximum is
// 0 and 0 > -200 holds, so a short page asks for more without any scrolling.
void QuickProductEditScreen::onScroll() {
    const QScrollBar* bar = m_view->verticalScrollBar();
    if (bar->value() > bar->maximum() - editLoadMoreDistance)
        m_pages->loadMore();
}

void QuickProductEditScreen::saveChanges() {
    if (m_saving)
        return;
    const ProductGridTexts& texts = ProductGridTexts::current();
    const QList<int> places = m_model->dirtyRows();
    if (places.isEmpty()) {
        MessageBar::show(this, texts.noRowsToSave);
        return;
    }
    // rows runs parallel to places: rows[i] is a copy of the model row at places[i], and
    // applyOutcomes() later gets the same places. Being copies, they do not pick up edits made
    // while the save runs.
    QList<EditRow> rows;
    for (int place : places)
        rows << m_model->rows()[place];
    // Set before render(), which disables the save and load buttons from it, and before the task
    // starts, so that a second click returns at the top.
    m_saving = true;
    render();
    bindTask(
        this, saveEditRows(m_services.database, rows),
        [this, places](const QList<EditOutcome>& outcomes) {
            // Cleared first, since loadProducts() below returns at once while it is set.
            m_saving = false;
            int saved = 0, failed = 0, skipped = 0;
            // Each comparison adds 1 or 0. Outcomes saved, saved, failed give 2, 1 and 0; failed +
            // skipped is then 1, so the rows stay in the grid and receive their outcomes.
            for (const EditOutcome& outcome : outcomes) {
                saved += outcome.kind == EditOutcome::Kind::saved;
                failed += outcome.kind == EditOutcome::Kind::failed;
                skipped += outcome.kind == EditOutcome::Kind::skipped;
            }
            qCDebug(lcUi) << "quick edit: saved" << saved << "failed" << failed << "skipped"
                          << skipped;
            showGridSaveMessage(this, ProductGridTexts::current().productsUpdated(saved), failed,
                                skipped);
            // With everything saved, a new load replaces the rows by the stored values. render()
            // goes first so the buttons leave the saving state even if loadProducts() finds a load
            // under way and returns.
            if (failed + skipped == 0) {
                render();
                loadProducts();
                return;
            }
            m_model->applyOutcomes(places, outcomes);
            render();
        },
        [this](const QString& error) {
            // The model is not touched on this path, so the edits stay in the grid and can be
            // saved again.
            m_saving = false;
            MessageBar::show(this, ProductGridTexts::current().errorPrefix + error, 4000,
                             ShellColors::current().error);
            render();
        });
}

// The page is chosen by priority: a load under way, then an error with no rows, then the empty
// state, then the grid. An error that comes while rows are present leaves the grid up and is shown
// in the message bar at the end.
void QuickProductEditScreen::render() {
    const ProductGridTexts& texts = ProductGridTexts::current();
    const int rows = m_model->rowCount();
    const int dirty = int(m_model->dirtyRows().size());
    if (m_pages->loading())
        m_body->setCurrentIndex(1);
    else if (!m_pages->error().isEmpty() && rows == 0) {
        m_error->setText(texts.errorPrefix + m_pages->error());
        m_body->setCurrentWidget(m_error);
    } else if (rows == 0)
        m_body->setCurrentWidget(m_empty);
    else
        m_body->setCurrentWidget(m_gridPage);
    m_load->setLoading(m_pages->loading());
    m_load->setEnabled(!m_pages->loading() && !m_saving);
    m_loadingMore->setVisible(m_pages->loadingMore());
    m_endLine->setVisible(!m_pages->hasMore() && rows > 0);
    m_endLine->setText(texts.productsCount(rows));
    m_save->setLoading(m_saving);
    m_save->setEnabled(rows > 0 && !m_saving);
    m_dirtyBadge->setVisible(dirty > 0);
    m_dirtyBadge->setText(QString::number(dirty));
    // Comes after the text is set: the badge's width follows its digits, and its position follows
    // its width.
    placeBadge();
    m_footer->setVisible(rows > 0);
    // Both texts are callables that take the row count. While more pages remain, rows counts only
    // what has been loaded so far, hence the separate wording.
    m_count->setText((m_pages->hasMore() ? texts.moreProductsCount : texts.productsCount)(rows));
    m_modified->setVisible(dirty > 0);
    m_modified->setText(texts.modifiedCount(dirty));
    m_footerSave->setVisible(dirty > 0);
    m_footerSave->setEnabled(!m_saving);
    if (!m_pages->error().isEmpty() && rows > 0)
        MessageBar::show(this, texts.errorPrefix + m_pages->error());
}

// clear() drops the selection, so the entry is looked up again by id, which does not depend on the
// language as the names do. Index 0 is the entry for all categories and is used when no filter is
// set.
void QuickProductEditScreen::renderCategories() {
    const ProductGridTexts& texts = ProductGridTexts::current();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_category->clear();
    m_category->addItem(texts.all, QString());
    for (const Category& c : m_referenceRows.categories)
        m_category->addItem(readingName(c, rtl), c.id);
    const int found = m_categoryFilter ? m_category->findData(*m_categoryFilter) : 0;
    m_category->setCurrentIndex(found >= 0 ? found : 0);
}

void QuickProductEditScreen::retranslate() {
    const ProductGridTexts& texts = ProductGridTexts::current();
    m_title->setText(texts.quickEditProduct);
    m_save->setLabel(texts.saveChanges);
    m_footerSave->setLabel(texts.saveChanges);
    m_load->setLabel(texts.loadProducts);
    m_search->setPlaceholderText(texts.search);
    const std::pair<StockFilter, QString> filters[] = {{StockFilter::all, texts.all},
                                                       {StockFilter::inStock, texts.inStock},
                                                       {StockFilter::lowStock, texts.lowStock},
                                                       {StockFilter::outOfStock, texts.outOfStock}};
    // Indexed by the filter's number, not by its place in filters, so the names must follow the
    // values of StockFilter, and those must lie within 0 to 3.
    const char* names[] = {"stockAll", "stockIn", "stockLow", "stockOut"};
    QList<LChipItem> items;
    for (const auto& [filter, label] : filters)
        items.append(
            {QString::number(int(filter)), label, QString::fromLatin1(names[int(filter)])});
    // The current filter is passed along so that replacing the chips keeps the user's choice.
    m_chips->setItems(items, QString::number(int(m_stockFilter)));
    m_model->setReference(gridReferenceOf(m_referenceRows, layoutDirection() == Qt::RightToLeft));
    renderCategories();
    render();
}

// Keeps the badge in the button's trailing top corner: on a button 160 wide a badge of 20 goes to
// x = 140, and in a right-to-left layout to 0. adjustSize() must come first, as the position uses
// the new width.
void QuickProductEditScreen::placeBadge() {
    m_dirtyBadge->adjustSize();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_dirtyBadge->move(rtl ? 0 : m_save->width() - m_dirtyBadge->width(), 0);
    m_dirtyBadge->raise();
}

// The event is passed on after the badge has moved, so the button still handles its own resize.
bool QuickProductEditScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_save && event->type() == QEvent::Resize)
        placeBadge();
    return QWidget::eventFilter(watched, event);
}

// m_title is null until buildHeader() has run; the test keeps an earlier language change from
// reaching widgets that do not exist yet.
void QuickProductEditScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_title)
        retranslate();
    QWidget::changeEvent(event);
}
