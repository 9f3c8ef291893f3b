/*
 * Shows the products as a list that can be searched, sorted and narrowed by category, and lets
 * rows be opened, edited and deleted. The notifier m_list holds the list's state: the controls
 * call it, and its changed signal runs render(), which picks the page for loading, error, empty or
 * filled. The category chips take their own path through renderChips(), fed by the category
 * provider. RowGestures turns the raw mouse events on the rows into taps, long presses and swipes.
 * The router may be null, and then the ways to other screens are left out or do nothing.
 */
#include "features/products/ui/screens/product_list_screen.h"

#include "core/db/database.h"
#include "core/utils/log_categories.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/category_chips.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/models/product_list_model.h"
#include "features/products/ui/product_csv_texts.h"
#include "features/products/ui/product_grid_texts.h"
#include "features/products/ui/product_texts.h"
#include "features/products/ui/widgets/product_tile_delegate.h"
#include "features/products/ui/widgets/quick_product_sheets.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/row_menu.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/visible_rows.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int longPressMs = 500;
// Pixels the pointer may stray, across and down added together, before a press stops being a tap
// or long press: 5 across and 3 down still pass, 5 and 4 do not.
constexpr int dragSlop = 8;

// Press, hold and drag on the rows of a list: a click is a tap, holding the
// button a long press, and dragging a row from its end towards its start
// past a third of its width asks for its deletion. The row springs back
// either way; the list takes it out once it is deleted.
class RowGestures : public QObject {
public:
    // The view becomes the parent and deletes this object, so the caller can create it and drop
    // the pointer. The filter sits on the viewport because that is where a scroll area receives
    // its mouse events.
    RowGestures(QListView* view, ProductTileDelegate* delegate,
                std::function<void(const QModelIndex&)> onTap,
                std::function<void(const QModelIndex&)> onLongPress,
                std::function<void(const QModelIndex&)> onDelete)
        : QObject(view)
        , m_view(view)
        , m_delegate(delegate)
        , m_onTap(std::move(onTap))
        , m_onLongPress(std::move(onLongPress))
        , m_onDelete(std::move(onDelete)) {
        m_longPress.setSingleShot(true);
        m_longPress.setInterval(longPressMs);
        connect(&m_longPress, &QTimer::timeout, this, [this] {
            // Set before the callback runs, so the release that ends this press is not taken for a
            // tap as well. The row may have gone while the button was held, hence the check.
            m_longPressed = true;
            if (m_pressed.isValid())
                m_onLongPress(m_pressed);
        });
        view->viewport()->installEventFilter(this);
    }

protected:
    // Press and release are watched but passed on, so the view still does its own work with them;
    // only a drag that began on a row is kept from it. The second press of a double click comes as
    // MouseButtonDblClick and falls to the default, so its release finds no pressed row and a
    // double click taps once.
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return press(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return move(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return release(static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }

private:
    // Positive towards the row's start in either reading direction. Left to right, a press at x
    // 300 moved to 180 gives 120; right to left, the same move gives -120.
    int swipeDistance(const QPoint& position) const {
        const int dx = position.x() - m_pressedAt.x();
        return m_view->isRightToLeft() ? dx : -dx;
    }

    void showSwipe(int offset) {
        m_delegate->setSwipe(m_pressed, offset);
        m_view->viewport()->update();
    }

    bool press(QMouseEvent* event) {
        if (event->button() != Qt::LeftButton)
            return false;
        // Empty space gives an invalid index; then the timer stays off, and move() and release()
        // pass their events on untouched.
        m_pressed = m_view->indexAt(event->position().toPoint());
        m_pressedAt = event->position().toPoint();
        m_longPressed = false;
        if (m_pressed.isValid())
            m_longPress.start();
        return false;
    }

    bool move(QMouseEvent* event) {
        // With mouse tracking on, moves arrive with no button held as well; those go through to
        // the view.
        if (!m_pressed.isValid() || !(event->buttons() & Qt::LeftButton))
            return false;
        const QPoint position = event->position().toPoint();
        // Straying too far ends the chance of a long press for good, even if the pointer comes
        // back, as only press() starts the timer.
        if ((position - m_pressedAt).manhattanLength() > dragSlop)
            m_longPress.stop();
        showSwipe(swipeDistance(position));
        return true;
    }

    bool release(QMouseEvent* event) {
        if (!m_pressed.isValid())
            return false;
        m_longPress.stop();
        // The copy carries the row to the callbacks while m_pressed is cleared first. Mouse moves
        // handled while a callback is still running, such as under a dialog, then find no press in
        // progress.
        const QPersistentModelIndex pressed = m_pressed;
        const QPoint position = event->position().toPoint();
        const int distance = swipeDistance(position);
        m_pressed = QPersistentModelIndex();
        showSwipe(0);
        // The deletion is tested before the tap. In a viewport 360 wide a swipe of 120 is not
        // enough and 121 is. A row removed during the press has an invalid index and gets neither.
        if (distance > m_view->viewport()->width() / 3 && pressed.isValid())
            m_onDelete(pressed);
        // A tap: released where it was pressed, before the long press.
        else if (!m_longPressed && pressed.isValid() &&
                 (position - m_pressedAt).manhattanLength() <= dragSlop &&
                 m_view->indexAt(position) == pressed)
            m_onTap(pressed);
        return false;
    }

    QListView* m_view;
    ProductTileDelegate* m_delegate;
    std::function<void(const QModelIndex&)> m_onTap;
    std::function<void(const QModelIndex&)> m_onLongPress;
    std::function<void(const QModelIndex&)> m_onDelete;
    QTimer m_longPress;
    // Persistent, so it follows its row when others are added or removed above it, and turns
    // invalid when the row itself goes.
    QPersistentModelIndex m_pressed;
    QPoint m_pressedAt;
    bool m_longPressed = false;
};

} // namespace

ProductListScreen::ProductListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_list(std::make_unique<ProductListNotifier>(services.repository, services.database)) {
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    auto* search = new LSearchBar({}, LSearchBar::defaultDebounceMs, this);
    search->setObjectName("productSearch");
    connect(search, &LSearchBar::searchChanged, this,
            [this](const QString& text) { m_list->setSearch(text); });
    layout->addWidget(search);
    buildChips(layout);
    buildBody(layout);

    // Connected only after the widgets are built, since render() uses them as soon as the notifier
    // reports a change.
    connect(m_list.get(), &ProductListNotifier::changed, this, &ProductListScreen::render);
    connect(&m_services.categories, &ProductCategoryListProvider::changed, this,
            &ProductListScreen::renderChips);
    // Desktop form of pull-to-refresh, beside the refresh button.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, this, [this] { m_list->reload(); });

    // The chips are filled once by hand, as otherwise they would wait for the provider's next
    // change; the reload then asks for the first products.
    renderChips();
    m_list->reload();
}

// Defined where ProductListNotifier is a complete type, which the unique_ptr needs to delete it.
ProductListScreen::~ProductListScreen() = default;

void ProductListScreen::buildHeader(QVBoxLayout* layout) {
    const ProductTexts& texts = ProductTexts::current();
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(texts.products, this);
    styleScreenTitle(title);
    header->addWidget(title, 1);
    auto* refresh = new QToolButton(this);
    refresh->setObjectName("refreshButton");
    refresh->setAutoRaise(true);
    refresh->setToolTip(texts.refresh);
    look::setIcon(refresh, QStringLiteral("refresh"), look::Tone::normal);
    connect(refresh, &QToolButton::clicked, this, [this] { m_list->reload(); });
    header->addWidget(refresh);
    auto* sort = new QToolButton(this);
    sort->setObjectName("sortButton");
    sort->setText(texts.sortBy);
    sort->setToolTip(texts.sortBy);
    sort->setPopupMode(QToolButton::InstantPopup);
    // A chevron beside the caption says it opens a list; the style's own small
    // arrow would sit over the caption's last letter.
    sort->setAutoRaise(true);
    sort->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    look::setIcon(sort, QStringLiteral("chevron-down"), look::Tone::normal);
    look::setComponent(sort, look::Component::menuButton);
    auto* sortMenu = new QMenu(sort);
    const std::pair<QString, ProductSort> sorts[] = {{texts.nameAsc, ProductSort::nameAsc},
                                                     {texts.priceAsc, ProductSort::priceAsc},
                                                     {texts.priceDesc, ProductSort::priceDesc},
                                                     {texts.newest, ProductSort::newest}};
    // value is copied into each action, as the table of sorts ends with this method while the menu
    // stays.
    for (const auto& [label, value] : sorts)
        sortMenu->addAction(label, this, [this, value = value] { m_list->setSort(value); });
    sort->setMenu(sortMenu);
    header->addWidget(sort);
    if (m_services.router)
        addGridMenu(header);
    if (m_services.router) {
        auto* add = new LButton(texts.addProduct, LButtonVariant::primary, this);
        add->setObjectName("addProductButton");
        add->setIconName(QStringLiteral("add"));
        add->setToolTip(texts.addProduct);
        connect(add, &QPushButton::clicked, this, &ProductListScreen::openAdd);
        header->addWidget(add);
    }
    layout->addLayout(header);
}

// The list's menu: the grids for many products at once, then the CSV import
// and export, each offered once its route has a screen.
void ProductListScreen::addGridMenu(QHBoxLayout* header) {
    Router& router = *m_services.router;
    const ProductGridTexts& texts = ProductGridTexts::current();
    const ProductCsvTexts& csvTexts = ProductCsvTexts::current();
    const std::pair<QString, QString> grids[] = {
        {QStringLiteral("product-quick-entry"), texts.quickProductEntry},
        {QStringLiteral("product-quick-edit"), texts.quickEditProduct},
        {QStringLiteral("product-import"), csvTexts.importProducts},
        {QStringLiteral("product-export"), csvTexts.exportProducts}};
    auto* menu = new QMenu(this);
    for (const auto& [route, label] : grids) {
        const QString location = locationFor(route);
        if (!router.hasScreen(location))
            continue;
        // The separator needs something above it: with neither grid on offer, the menu starts with
        // the import.
        if (route == QLatin1String("product-import") && !menu->isEmpty())
            menu->addSeparator();
        // route is copied because grids is local; router refers to the router itself and not to a
        // local, so the action can use it after this method has returned.
        QAction* action =
            menu->addAction(label, this, [&router, route = route] { router.pushNamed(route); });
        action->setObjectName(route);
    }
    // With nothing to offer there is no button either, and the menu is deleted here rather than
    // kept unused by its parent, the screen.
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    auto* more = new QToolButton(this);
    more->setObjectName("gridMenuButton");
    more->setAutoRaise(true);
    more->setPopupMode(QToolButton::InstantPopup);
    look::setIcon(more, QStringLiteral("grid"), look::Tone::normal);
    // The button shows only an icon, so its tooltip joins the menu's captions, leaving out the
    // separator, which has none.
    QStringList offered;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            offered << action->text();
    }
    more->setToolTip(offered.join(QStringLiteral(" / ")));
    more->setMenu(menu);
    header->addWidget(more);
}

// The list follows the database, so a product added there shows on return.
void ProductListScreen::openAdd() {
    // Uses the router unchecked: the header button and the empty page's action that lead here are
    // made only when there is one.
    m_services.router->pushNamed(QStringLiteral("product-add"));
}

void ProductListScreen::buildChips(QVBoxLayout* layout) {
    m_topChips = new LChipRow({.small = false, .spacing = 8, .inset = 0}, this);
    m_topChips->setObjectName(QStringLiteral("categoryChips"));
    m_subChips = new LChipRow({.small = true, .spacing = 6, .inset = 0}, this);
    m_subChips->setObjectName(QStringLiteral("subcategoryChips"));
    // A tap chooses (the list reads again) and the rows show the choice.
    connect(m_topChips, &LChipRow::chipTapped, this, [this](const QString& id) {
        // An empty id stands for the "All" chip and becomes nullopt, no category. renderChips()
        // has to follow because render() leaves the chips alone, and the choice decides which
        // subcategories the second row offers.
        m_list->selectCategory(id.isEmpty() ? std::nullopt : std::optional(id),
                               m_services.categories.state());
        renderChips();
    });
    connect(m_subChips, &LChipRow::chipTapped, this, [this](const QString& id) {
        m_list->selectSubCategory(id.isEmpty() ? std::nullopt : std::optional(id),
                                  m_services.categories.state());
        renderChips();
    });
    layout->addWidget(m_topChips);
    layout->addWidget(m_subChips);
}

void ProductListScreen::buildBody(QVBoxLayout* layout) {
    const ProductTexts& texts = ProductTexts::current();
    m_body = new QStackedWidget(this);
    m_shimmer = new LLoadingShimmer(LShimmerType::list, 6, std::nullopt, m_body);
    m_empty = m_services.router ? new LEmptyState(
                                      QStringLiteral("inventory"), texts.noProductsFound, {},
                                      texts.addProduct, [this] { openAdd(); }, m_body)
                                : new LEmptyState(QStringLiteral("inventory"),
                                                  texts.noProductsFound, {}, {}, {}, m_body);
    m_error = new QLabel(m_body);
    m_error->setObjectName("loadError");
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    // Creates m_listPage, so it has to run before the loop below adds the pages.
    buildList();
    // The cast gives the braced list a single element type; with a QLabel pointer among QWidget
    // pointers it would not compile.
    for (QWidget* page : {m_shimmer, m_empty, static_cast<QWidget*>(m_error), m_listPage})
        m_body->addWidget(page);
    layout->addWidget(m_body, 1);
}

void ProductListScreen::buildList() {
    m_listPage = new QWidget(m_body);
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(0, 0, 0, 0);
    m_view = new QListView(m_listPage);
    m_view->setObjectName("productList");
    // A view does not own the model or the delegate set on it, so each gets a parent to delete it:
    // the screen for the model, the view for the delegate.
    m_model = new ProductListModel(*m_list, m_services.lowStockThreshold, m_services.images, this);
    m_delegate = new ProductTileDelegate(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    // Every row has the same height, so a long list lays out at once.
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QListView::customContextMenuRequested, this, &ProductListScreen::showRowMenu);
    // The list reads again, after a write, the rows around those shown.
    followVisibleRows(m_view, this,
                      [this](int first, int last) { m_list->setVisibleRows(first, last); });
    new RowGestures(
        m_view, m_delegate, [this](const QModelIndex& index) { openDetail(index.row()); },
        [this](const QModelIndex& index) {
            showQuickEditProduct(this, m_services.repository, m_model->productAt(index.row()));
        },
        [this](const QModelIndex& index) { confirmDelete(m_model->productAt(index.row())); });
    // Return and the keypad's Enter are different keys in Qt, so each gets a shortcut. They act
    // only while the view itself has the focus, and on the current row, which can exist although
    // nothing can be selected.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* open = new QShortcut(QKeySequence(key), m_view, nullptr, nullptr, Qt::WidgetShortcut);
        connect(open, &QShortcut::activated, this, [this] {
            if (m_view->currentIndex().isValid())
                openDetail(m_view->currentIndex().row());
        });
    }
    auto* remove =
        new QShortcut(QKeySequence::Delete, m_view, nullptr, nullptr, Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] {
        if (m_view->currentIndex().isValid())
            confirmDelete(m_model->productAt(m_view->currentIndex().row()));
    });
    column->addWidget(m_view, 1);
    auto* spinner = makeProgressBar(m_listPage, QString(), 0);
    spinner->setMaximumWidth(120);
    spinner->hide();
    m_loadingMore = spinner;
    column->addWidget(m_loadingMore, 0, Qt::AlignHCenter);
}

void ProductListScreen::openDetail(int row) {
    Router* router = m_services.router;
    const QString id = m_model->productAt(row).id;
    if (!router || !router->hasScreen(QStringLiteral("/products/detail/") + id))
        return;
    qCDebug(lcUi) << "product list: opening" << id;
    // Back from the detail (or what it led to), the list starts afresh.
    connect(
        router, &Router::popped, this, [this] { m_list->reload(); }, Qt::SingleShotConnection);
    // Pushed only after the connection above is made. Being single shot, that connection is gone
    // once its reload has run, so later pops do not repeat it.
    router->pushNamed(QStringLiteral("product-detail"), {{QStringLiteral("id"), id}});
}

void ProductListScreen::render() {
    const ProductListState& state = m_list->state();
    const ProductTexts& texts = ProductTexts::current();
    m_loadingMore->setVisible(state.isLoadingMore);
    // Loading wins over the rest. An error takes the whole page only when there is nothing else to
    // show: with 20 products loaded, the list stays and the message bar carries the error instead.
    if (state.isLoading) {
        m_body->setCurrentWidget(m_shimmer);
    } else if (!state.error.isEmpty() && state.products.isEmpty()) {
        m_error->setText(texts.errorPrefix + state.error);
        m_body->setCurrentWidget(m_error);
    } else if (state.products.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_listPage);
    }
    if (!state.error.isEmpty() && !state.products.isEmpty())
        MessageBar::show(this, texts.errorPrefix + state.error);
}

void ProductListScreen::renderChips() {
    const ProductTexts& texts = ProductTexts::current();
    const QList<Category> categories = m_services.categories.state();
    const ProductListState& state = m_list->state();
    // A row of chips: "All" and then each category.
    const auto fill = [&texts](LChipRow* row, const QList<Category>& choices,
                               const std::optional<QString>& selected) {
        // A row with no choices is hidden: the second one while no top category is chosen, or when
        // the chosen one has no children.
        row->setVisible(!choices.isEmpty());
        // No selection is passed as the empty id, the same value that buildChips() reads back as
        // "All".
        row->setItems(recordChipItems(texts.all, choices), selected.value_or(QString()));
    };
    fill(m_topChips, topLevelCategories(categories), state.selectedCategoryId);
    fill(m_subChips,
         state.selectedCategoryId ? childCategories(categories, *state.selectedCategoryId)
                                  : QList<Category>(),
         state.selectedSubCategoryId);
}

void ProductListScreen::showRowMenu(const QPoint& position) {
    // The position comes in viewport coordinates, which is what indexAt() expects and why the
    // menu's place is mapped from the viewport and not from the view.
    const QModelIndex index = m_view->indexAt(position);
    if (!index.isValid())
        return;
    actionsFor(m_model->productAt(index.row()))->popup(m_view->viewport()->mapToGlobal(position));
}

QMenu* ProductListScreen::actionsFor(const Product& product) {
    const ProductTexts& texts = ProductTexts::current();
    // popup() returns while the menu is still open, so the actions hold their own copy of the
    // product instead of the reference.
    return rowMenu(
        this, QStringLiteral("productActions"),
        {{texts.quickEditProduct, QStringLiteral("quickEdit"),
          [this, product] { showQuickEditProduct(this, m_services.repository, product); }},
         {texts.deleteTitle, QStringLiteral("delete"),
          [this, product] { confirmDelete(product); }}});
}

// The swipe, the Delete key and the row menu all end here, so they ask the same question. The
// deletion takes along only the product's id and the notifier's pointer, so it does not depend on
// the reference passed in.
void ProductListScreen::confirmDelete(const Product& product) {
    const ProductTexts& texts = ProductTexts::current();
    // A refused or failed deletion keeps the row and says why on the list.
    list_runner::run(this,
                     {.title = texts.deleteTitle,
                      .question = texts.deleteQuestion,
                      .doneMessage = texts.productDeleted},
                     [list = m_list.get(), id = product.id] { return list->deleteProduct(id); });
}

// Each change goes to QWidget first. A change of language then fills the chips again, the "All"
// caption included, as renderChips() asks for the current texts on every call.
void ProductListScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A category's name is read in the new language.
    if (event->type() == QEvent::LanguageChange)
        renderChips();
}
