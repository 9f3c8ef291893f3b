/*
 * Builds the opening inventory page and ties its parts together. The notifier in m_list supplies
 * the products, m_edits collects typed quantities, and the model joins both for the view and its
 * delegate. Changes of the list redraw the body through renderList(), and changes of the edits
 * redraw the save bar through renderSaveBar(). saveAll() takes a snapshot of the edits, writes it
 * as a bound task and clears what was saved once that succeeds.
 */
#include "features/stock_take/ui/screens/opening_inventory_screen.h"

#include "core/db/database.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/stock_take/data/opening_inventory_repository.h"
#include "features/stock_take/data/stock_take_texts.h"
#include "features/stock_take/providers/opening_inventory_edits.h"
#include "features/stock_take/ui/models/opening_inventory_model.h"
#include "features/stock_take/ui/widgets/opening_inventory_delegate.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/title_search.h"
#include "shared/widgets/visible_rows.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

// Services holds references, so the repository and the database must outlive the screen.
OpeningInventoryScreen::OpeningInventoryScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_list(std::make_unique<ProductListNotifier>(
          [&repository = services.repository](ProductPageQuery query, ProductKeyRange range,
                                              std::optional<qint64> count) {
              // The captured name refers to the repository itself, not to the by-value services
              // parameter, so it stays valid after the constructor returns.
              return repository.getRows(std::move(query), range, count);
          },
          services.database))
    , m_edits(std::make_unique<OpeningInventoryEdits>()) {
    setObjectName(QStringLiteral("openingInventoryScreen"));
    const StockTakeTexts& texts = StockTakeTexts::current();
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    auto* intro = new QFrame(this);
    intro->setObjectName(QStringLiteral("introCard"));
    look::setComponent(intro, look::Component::note);
    look::setHue(intro, Hue::blue);
    auto* introRow = new QHBoxLayout(intro);
    auto* icon = new QLabel(intro);
    look::setIconPixmap(icon, QStringLiteral("inventory"), Hue::blue, 20);
    auto* introText = new QLabel(texts.intro, intro);
    // Shown literally, so characters that look like markup are not interpreted.
    introText->setTextFormat(Qt::PlainText);
    introText->setWordWrap(true);
    look::setTextRole(introText, TextRole::body);
    introRow->addWidget(icon);
    introRow->addWidget(introText, 1);
    layout->addWidget(intro);

    m_body = new LListBody({.icon = QStringLiteral("inventory"),
                            .title = texts.noData,
                            .subtitle = {},
                            .action = {},
                            .onAction = {}},
                           this);
    QListView* view = m_body->view();
    view->setObjectName(QStringLiteral("openingInventoryList"));
    m_model = new OpeningInventoryModel(*m_list, *m_edits, m_services.repository,
                                        m_services.database, this);
    m_delegate = new OpeningInventoryDelegate(*m_model, view);
    view->setModel(m_model);
    view->setItemDelegate(m_delegate);
    // A product with variants has a field per variant.
    view->setUniformItemSizes(false);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    // Lets a field open on any of Qt's edit triggers, such as a single click or the row becoming
    // current, without a double click first.
    view->setEditTriggers(QAbstractItemView::AllEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setFrameShape(QFrame::NoFrame);
    // Card heights depend on the number of variants, which can become known after the rows were
    // laid out. The new layout makes the view work out its item sizes again.
    connect(m_model, &OpeningInventoryModel::variantsLoaded, view, &QListView::doItemsLayout);
    // Passes the range of rows on screen to the notifier as the view moves.
    followVisibleRows(view, this,
                      [this](int first, int last) { m_list->setVisibleRows(first, last); });
    layout->addWidget(m_body, 1);
    buildSaveBar(layout);

    connect(m_list.get(), &ProductListNotifier::changed, this, &OpeningInventoryScreen::renderList);
    connect(m_edits.get(), &OpeningInventoryEdits::changed, this,
            &OpeningInventoryScreen::renderSaveBar);
    // Asked for only after the connections above, so that even an immediate change reaches
    // renderList(). The empty text is the same query an emptied search field gives.
    m_list->setQuery(OpeningInventoryRepository::inventoryQuery({}));
    // Nothing has been edited yet, so this first call hides the bar.
    renderSaveBar();
}

// Defined here because the header only forward-declares the notifier and the edits, and their
// unique_ptrs need the full types to delete them.
OpeningInventoryScreen::~OpeningInventoryScreen() = default;

QListView* OpeningInventoryScreen::view() const {
    return m_body->view();
}

void OpeningInventoryScreen::buildHeader(QVBoxLayout* layout) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    auto* header = new QHBoxLayout;
    m_search =
        new TitleSearch(header, this, {texts.openingInventory, texts.search, texts.closeSearch},
                        QStringLiteral("openingSearch"));
    // Each change of the text sets a new query at once; the pending edits are not touched, so they
    // outlast a search.
    connect(m_search->field(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_list->setQuery(OpeningInventoryRepository::inventoryQuery(text));
    });
    layout->addLayout(header);
}

void OpeningInventoryScreen::buildSaveBar(QVBoxLayout* layout) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    m_saveBar = new QFrame(this);
    m_saveBar->setObjectName(QStringLiteral("saveBar"));
    look::setComponent(m_saveBar, look::Component::footer);
    auto* column = new QVBoxLayout(m_saveBar);
    m_editedCount = new QLabel(m_saveBar);
    m_editedCount->setObjectName(QStringLiteral("editedCount"));
    m_editedCount->setTextFormat(Qt::PlainText);
    look::setTextRole(m_editedCount, TextRole::label);
    column->addWidget(m_editedCount);
    m_saveButton = new LButton(texts.saveAll, LButtonVariant::primary, m_saveBar);
    m_saveButton->setObjectName(QStringLiteral("saveAllButton"));
    m_saveButton->setIconName(QStringLiteral("check"));
    m_saveButton->setFullWidth(true);
    m_saveButton->setMinimumHeight(48);
    connect(m_saveButton, &QPushButton::clicked, this, &OpeningInventoryScreen::saveAll);
    column->addWidget(m_saveButton);
    layout->addWidget(m_saveBar);
}

// Draws the bar from m_edits and m_saving. Changes of the edits arrive by signal, but m_saving has
// none, so saveAll() must call this itself whenever it sets the flag.
void OpeningInventoryScreen::renderSaveBar() {
    m_saveBar->setVisible(!m_edits->isEmpty());
    m_editedCount->setText(StockTakeTexts::current().editedProducts(m_edits->count()));
    m_saveButton->setLoading(m_saving);
}

void OpeningInventoryScreen::renderList() {
    const ProductListState& state = m_list->state();
    // The last argument tells the body whether there are products to show, next to the loading and
    // error states.
    m_body->renderRead(state.isLoading, state.error, !state.products.isEmpty());
}

void OpeningInventoryScreen::saveAll() {
    // A second click during a save does nothing, so two saves from this screen do not overlap.
    if (m_edits->isEmpty() || m_saving)
        return;
    m_saving = true;
    renderSaveBar();
    // A copy of the edits as they are now, used both for the write and for the clearing
    // afterwards. If 5 is being saved and 8 is typed meanwhile, the copy still says 5, which lets
    // clearSaved() tell the two apart.
    const QList<OpeningQuantity> saving = m_edits->entries();
    bindTask(
        this, m_services.repository.updateQuantities(saving),
        [this, saving] {
            // Reset before the bar is drawn again, or the button would go on showing its loading
            // state.
            m_saving = false;
            MessageBar::show(this, StockTakeTexts::current().saved, 4000,
                             ShellColors::current().success);
            // An edit typed while the save ran stays for the next one.
            m_edits->clearSaved(saving);
            renderSaveBar();
        },
        [this](const QString& error) {
            // The edits are left as they were, so the bar stays visible and the same quantities
            // can be saved again.
            m_saving = false;
            qCWarning(lcUi).noquote() << "OpeningInventoryScreen: save failed:" << error;
            MessageBar::show(this, StockTakeTexts::current().errorPrefix + error, 4000,
                             ShellColors::current().error);
            renderSaveBar();
        });
}
