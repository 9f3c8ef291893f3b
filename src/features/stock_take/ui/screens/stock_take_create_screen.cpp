/*
 * Collects the choices for a new stock take and creates it. The constructor shows a loading page
 * until the repository delivers the next reference, then the form takes its place. The choices are
 * kept in members and in the product picker model; render derives what is visible and enabled from
 * them, and stock_take_rules judges the same state for scopeValue and canCreate. createStockTake
 * locks the form through m_saving, sends the input and, on success, replaces this screen with the
 * count of the new id.
 */
#include "features/stock_take/ui/screens/stock_take_create_screen.h"

#include "core/db/database.h"
#include "core/l10n/common_texts.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/catalogue/data/category_repository.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/data/stock_take_texts.h"
#include "features/stock_take/providers/stock_take_rules.h"
#include "features/stock_take/ui/models/stock_take_product_picker_model.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/checklist_delegate.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/scroll_column.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// In pixels. The cap makes a long product list scroll within itself instead of stretching the
// form, and the loading of further rows hangs on that inner scroll bar.
constexpr int pickerMaxHeight = 250;

// The page's texts wrap within its column.
QLabel* wrappedLabel(const QString& text, QWidget* parent, TextRole role,
                     look::Tone tone = look::Tone::normal) {
    QLabel* label = dataLabel(text, parent, role, tone);
    label->setWordWrap(true);
    return label;
}

} // namespace

StockTakeCreateScreen::StockTakeCreateScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("stockTakeCreateScreen"));
    const StockTakeTexts& texts = StockTakeTexts::current();
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, texts.newStockTake);
    m_pages = new QStackedWidget(this);
    auto* loading = makeProgressBar(m_pages, QStringLiteral("referenceLoading"), 0);
    auto* loadingPage = new QWidget(m_pages);
    auto* loadingColumn = new QVBoxLayout(loadingPage);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(loading);
    loadingColumn->addStretch(1);
    // Added first, so this is page 0 and the form below is page 1; render picks the page by these
    // numbers.
    m_pages->addWidget(loadingPage);
    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new QWidget(scroll);
    form->setObjectName(QStringLiteral("stockTakeForm"));
    // Creates the widgets and the product model that render reads, so it has to come before the
    // first render and before the reference can arrive.
    buildForm(form);
    scroll->setWidget(form);
    m_pages->addWidget(scroll);
    layout->addWidget(m_pages, 1);

    bindTask(
        this, m_services.repository.getNextReference(),
        [this](const QString& reference) {
            m_reference = reference;
            // Cleared nowhere else, so without a reference createStockTake keeps returning early.
            m_loading = false;
            m_referenceField->setText(reference);
            render();
        },
        [](const QString& error) {
            // The screen stays on its progress indicator.
            qCWarning(lcUi).noquote() << "StockTakeCreateScreen: no reference:" << error;
        });
    // Applies the starting state, with the loading page in front and both pickers hidden for a
    // full count.
    render();
}

// Defaulted here and not in the header, because destroying the unique_ptr needs the complete Watch
// and Category types, which the header only declares.
StockTakeCreateScreen::~StockTakeCreateScreen() = default;

void StockTakeCreateScreen::buildForm(QWidget* page) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    auto* column = new QVBoxLayout(page);
    column->setSpacing(12);
    auto* icon = new QLabel(page);
    look::setIconPixmap(icon, QStringLiteral("inventory"), look::Tone::primary, 56);
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* heading = wrappedLabel(texts.newStockTake, page, TextRole::heading);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* intro = wrappedLabel(texts.createIntro, page, TextRole::body, look::Tone::muted);
    intro->setAlignment(Qt::AlignCenter);
    column->addWidget(intro);

    m_referenceField = new LTextField(texts.reference, page);
    m_referenceField->setObjectName(QStringLiteral("referenceField"));
    // The reference is given by the repository and not typed; createStockTake sends m_reference,
    // not this field's text.
    m_referenceField->lineEdit()->setReadOnly(true);
    column->addWidget(m_referenceField);

    column->addWidget(wrappedLabel(texts.date, page, TextRole::caption, look::Tone::muted));
    m_dateEdit = new QDateEdit(page);
    m_dateEdit->setObjectName(QStringLiteral("dateField"));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dateEdit->setMinimumDate(QDate(2020, 1, 1));
    // The latest day is the one 24 hours from now, fixed when the form is built: opened on 10
    // March at 15:00, it allows up to 11 March.
    m_dateEdit->setMaximumDate(QDateTime::currentDateTime().addSecs(24 * 3600).date());
    // Set before the connection below, so filling the field does not call setDate, which would cut
    // the time of day from m_date.
    m_dateEdit->setDate(m_date.date());
    connect(m_dateEdit, &QDateEdit::userDateChanged, this, &StockTakeCreateScreen::setDate);
    column->addWidget(m_dateEdit);

    column->addWidget(wrappedLabel(texts.countType, page, TextRole::subheading));
    m_scopeChips = new LChipRow(page);
    m_scopeChips->setObjectName(QStringLiteral("scopeChips"));
    // The chips carry the repository's scope constants, the same values that setScopeType compares
    // with and render selects by.
    m_scopeChips->setItems(
        {{StockTakeRepository::fullScope, texts.fullCount, QStringLiteral("scope-full")},
         {StockTakeRepository::categoryScope, texts.countByCategory,
          QStringLiteral("scope-category")},
         {StockTakeRepository::productScope, texts.countByProduct,
          QStringLiteral("scope-product")}},
        m_scopeType);
    connect(m_scopeChips, &LChipRow::chipTapped, this, &StockTakeCreateScreen::setScopeType);
    column->addWidget(m_scopeChips);
    buildScopePickers(column);

    column->addWidget(
        wrappedLabel(texts.notesOptional, page, TextRole::caption, look::Tone::muted));
    m_notes = new QPlainTextEdit(page);
    m_notes->setObjectName(QStringLiteral("notesField"));
    // Three lines of the body font plus 16 pixels: a line spacing of 20 gives 3 * 20 + 16 = 76.
    m_notes->setFixedHeight(QFontMetrics(look::font(TextRole::body)).lineSpacing() * 3 + 16);
    column->addWidget(m_notes);

    m_progress = makeProgressBar(page, QStringLiteral("creatingProgress"), 0);
    m_progress->setMaximumHeight(4);
    column->addWidget(m_progress);
    m_startButton = new LButton(texts.startCount, LButtonVariant::primary, page);
    m_startButton->setObjectName(QStringLiteral("startCountButton"));
    m_startButton->setIconName(QStringLiteral("checklist"));
    m_startButton->setFullWidth(true);
    m_startButton->setMinimumHeight(48);
    connect(m_startButton, &QPushButton::clicked, this, &StockTakeCreateScreen::createStockTake);
    column->addWidget(m_startButton);
    column->addStretch(1);
}

void StockTakeCreateScreen::buildScopePickers(QVBoxLayout* column) {
    const StockTakeTexts& texts = StockTakeTexts::current();
    // The column was created as the page's own layout, so its parent widget is the page; a layout
    // not yet set on a widget would give null here.
    QWidget* page = column->parentWidget();
    m_categoryBox = new QWidget(page);
    auto* categoryColumn = new QVBoxLayout(m_categoryBox);
    categoryColumn->setContentsMargins(0, 0, 0, 0);
    categoryColumn->addWidget(
        wrappedLabel(texts.category, m_categoryBox, TextRole::caption, look::Tone::muted));
    m_categoryCombo = new QComboBox(m_categoryBox);
    m_categoryCombo->setObjectName(QStringLiteral("categoryCombo"));
    // activated comes only from the user's choice, not from setCurrentIndex, so the code that
    // fills or resets the combo does not run back into setCategory.
    connect(m_categoryCombo, &QComboBox::activated, this, [this](int index) {
        const QString id = m_categoryCombo->itemData(index).toString();
        // The blank first entry has an empty id and stands for no category.
        setCategory(id.isEmpty() ? std::nullopt : std::optional(id));
    });
    categoryColumn->addWidget(m_categoryCombo);
    m_categoryError = wrappedLabel(CommonTexts::current().fieldRequired, m_categoryBox,
                                   TextRole::caption, look::Tone::error);
    m_categoryError->setObjectName(QStringLiteral("categoryRequired"));
    categoryColumn->addWidget(m_categoryError);
    column->addWidget(m_categoryBox);
    // A thin bar while the categories load; a failed read shows its text.
    auto* categoriesLoading =
        makeProgressBar(m_categoryBox, QStringLiteral("categoriesLoading"), 0);
    categoriesLoading->setMaximumHeight(4);
    // Index 2 places the bar right after the caption (0) and the combo (1); the "required" text
    // moves down to 3.
    categoryColumn->insertWidget(2, categoriesLoading);
    // Every category, whatever the category screen last searched.
    m_categoryWatch = m_services.categories.watchAll();
    connect(m_categoryWatch.get(), &WatchBase::changed, this, [this, categoriesLoading] {
        categoriesLoading->hide();
        fillCategories();
    });
    connect(m_categoryWatch.get(), &WatchBase::failed, this,
            [this, categoriesLoading](const QString& error) {
                categoriesLoading->hide();
                m_categoryError->setText(error);
            });

    m_productBox = new QWidget(page);
    auto* productColumn = new QVBoxLayout(m_productBox);
    productColumn->setContentsMargins(0, 0, 0, 0);
    auto* search = new LSearchBar(texts.search, LSearchBar::defaultDebounceMs, m_productBox);
    search->setObjectName(QStringLiteral("productSearch"));
    productColumn->addWidget(search);
    m_chosenCount = wrappedLabel({}, m_productBox, TextRole::label, look::Tone::primary);
    m_chosenCount->setObjectName(QStringLiteral("chosenCount"));
    productColumn->addWidget(m_chosenCount);
    m_products = new StockTakeProductPickerModel(m_services.repository, m_services.database, this);
    connect(search, &LSearchBar::searchChanged, m_products,
            &StockTakeProductPickerModel::setSearch);
    m_productView = new QListView(m_productBox);
    m_productView->setObjectName(QStringLiteral("productPicker"));
    m_productView->setModel(m_products);
    m_productView->setMaximumHeight(pickerMaxHeight);
    // Rows may differ in height, so the view must measure each one rather than take the first
    // row's size for all.
    m_productView->setUniformItemSizes(false);
    m_productView->setSelectionMode(QAbstractItemView::NoSelection);
    m_productView->setItemDelegate(new ChecklistDelegate(m_productView));
    // Without tracking, the view gets mouse moves only while a button is held, and rows could not
    // react to the pointer passing over them.
    m_productView->setMouseTracking(true);
    m_productView->viewport()->setAttribute(Qt::WA_Hover);
    look::setComponent(m_productView, look::Component::card);
    productColumn->addWidget(m_productView);
    m_noProducts = wrappedLabel(texts.noProducts, m_productBox, TextRole::body, look::Tone::muted);
    m_noProducts->setObjectName(QStringLiteral("noProducts"));
    productColumn->addWidget(m_noProducts);
    column->addWidget(m_productBox);
    // Both signals lead to render: the status decides between list and message, the chosen
    // products decide the count text and whether the start button is enabled.
    connect(m_products, &StockTakeProductPickerModel::statusChanged, this,
            &StockTakeCreateScreen::render);
    connect(m_products, &StockTakeProductPickerModel::chosenChanged, this,
            &StockTakeCreateScreen::render);
    connect(m_productView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Asks for more rows shortly before the end: with a maximum of 1000, from value 901 on.
        // The empty index is the model's root, as the list is flat.
        if (value > m_productView->verticalScrollBar()->maximum() - 100 &&
            m_products->canFetchMore({}))
            m_products->fetchMore({});
    });
}

// Rebuilds the combo on each change of the watch. clear() also drops the selection, so it is found
// again by the id in m_categoryId and not by position, which may have shifted.
void StockTakeCreateScreen::fillCategories() {
    const QList<Category> categories = m_categoryWatch->value().value_or(QList<Category>());
    m_categoryCombo->clear();
    // Holds index 0 for "no category", which setScopeType relies on when it resets the combo; the
    // categories start at 1.
    m_categoryCombo->addItem(QString(), QString());
    for (const Category& category : categories)
        m_categoryCombo->addItem(category.name, category.id);
    const int chosen = m_categoryId ? m_categoryCombo->findData(*m_categoryId) : 0;
    // findData gives -1 for an id that is not in the list, and max turns that into the blank entry
    // 0.
    m_categoryCombo->setCurrentIndex(std::max(0, chosen));
}

void StockTakeCreateScreen::setScopeType(const QString& scopeType) {
    // Stored before the choices are cleared, so a render set off by clearChosen already sees the
    // new kind.
    m_scopeType = scopeType;
    // Each kind forgets the others' choices.
    if (scopeType != StockTakeRepository::categoryScope) {
        m_categoryId.reset();
        m_categoryCombo->setCurrentIndex(0);
    }
    if (scopeType != StockTakeRepository::productScope)
        m_products->clearChosen();
    render();
}

// Serves both the combo's own signal and callers from outside. For the latter the combo still has
// to be moved to the given id; for the former it already stands there.
void StockTakeCreateScreen::setCategory(const std::optional<QString>& categoryId) {
    m_categoryId = categoryId;
    if (categoryId)
        m_categoryCombo->setCurrentIndex(std::max(0, m_categoryCombo->findData(*categoryId)));
    render();
}

// A chosen day starts at midnight local time, while an untouched date keeps the time at which the
// screen was made. No render follows, since nothing it sets depends on the date.
void StockTakeCreateScreen::setDate(const QDate& day) {
    m_date = QDateTime(day, QTime(0, 0));
}

// Takes the same three inputs as canCreate, so the value that is sent and the check that allowed
// it rest on the same state.
std::optional<QString> StockTakeCreateScreen::scopeValue() const {
    return stock_take_rules::scopeValue(m_scopeType, m_categoryId, m_products->chosen());
}

bool StockTakeCreateScreen::canCreate() const {
    return stock_take_rules::canCreate(m_scopeType, m_categoryId, m_products->chosen());
}

// Sets the widgets anew from the current state, without regard to what changed, so it may be
// called after any change and more than once.
void StockTakeCreateScreen::render() {
    const StockTakeTexts& texts = StockTakeTexts::current();
    m_pages->setCurrentIndex(m_loading ? 0 : 1);
    m_scopeChips->setSelected(m_scopeType);
    m_categoryBox->setVisible(m_scopeType == StockTakeRepository::categoryScope);
    // The text lies inside the category box, so it shows only for a count by category that has
    // none chosen yet.
    m_categoryError->setVisible(!m_categoryId);
    m_productBox->setVisible(m_scopeType == StockTakeRepository::productScope);
    const qsizetype chosen = m_products->chosen().size();
    m_chosenCount->setVisible(chosen > 0);
    m_chosenCount->setText(texts.chosenProducts(int(chosen)));
    // Only a finished read with no rows counts as "no products"; an empty list that is still
    // loading does not.
    const bool noProducts =
        m_products->status() == ListStatus::ready && m_products->rowCount() == 0;
    m_noProducts->setText(m_products->status() == ListStatus::failed ? m_products->error()
                                                                     : texts.noProducts);
    m_noProducts->setVisible(noProducts || m_products->status() == ListStatus::failed);
    // After a failed read the list stays visible beside the error text.
    m_productView->setVisible(!noProducts);
    m_progress->setVisible(m_saving);
    m_startButton->setLoading(m_saving);
    m_startButton->setEnabled(!m_saving && canCreate());
}

void StockTakeCreateScreen::createStockTake() {
    // Checked here as well as through the disabled button, since the method is public and can be
    // called without a click.
    if (m_loading || m_saving || !canCreate())
        return;
    // Set before the task starts, so a second call while the first is running returns at the
    // guard.
    m_saving = true;
    render();
    const QString notes = m_notes->toPlainText().trimmed();
    const StockTakeInput input{.date = m_date,
                               .notes = notes.isEmpty() ? std::nullopt : std::optional(notes),
                               .reference = m_reference,
                               .scopeType = m_scopeType,
                               .scopeValue = scopeValue()};
    bindTask(
        this, m_services.repository.create(input),
        [this](const QString& id) {
            m_saving = false;
            render();
            MessageBar::show(this, StockTakeTexts::current().created, 4000,
                             ShellColors::current().success);
            // Replaces rather than pushes, so going back from the count does not return to a form
            // whose stock take already exists.
            m_services.router.replaceNamed(QStringLiteral("stock-take-count"),
                                           {{QStringLiteral("id"), id}});
        },
        [this](const QString& error) {
            // The choices are left as they were and the button becomes usable again, so the user
            // can try once more.
            m_saving = false;
            qCWarning(lcUi).noquote() << "StockTakeCreateScreen: creation failed:" << error;
            MessageBar::show(this, error, 4000, ShellColors::current().error);
            render();
        });
}
