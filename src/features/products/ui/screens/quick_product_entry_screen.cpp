/*
 * Takes new products as rows of a grid and submits them in one go. The delegate's signals ask for
 * a scan or for a new category, brand or unit, and a click on the trailing column removes a row.
 * Changes in the number of rows run renderFooter(), which also shows the chosen invoice type.
 * submit() hands the rows to a task and its outcomes go back to the model, so adding and removing
 * rows is blocked in between. Reference rows from the database supply the choices in the cells and
 * are kept for a change of language.
 */
#include "features/products/ui/screens/quick_product_entry_screen.h"

#include "core/db/database.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/preferences.h"
#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/products/ui/grids/entry_grid_model.h"
#include "features/products/ui/grids/grid_dialogs.h"
#include "features/products/ui/grids/grid_reference.h"
#include "features/products/ui/grids/grid_screen_parts.h"
#include "features/products/ui/grids/product_grid_view.h"
#include "features/products/ui/product_grid_texts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Separate from the edit grid's key, so columns chosen on one screen leave the other alone.
const QString entryColumnsKey = QStringLiteral("qpe_visible_cols");
// This value and the next serve as m_invoiceType and also as the object names of the two segments,
// which is how retranslate() tells the buttons apart.
const QString openingInventory = QStringLiteral("opening_inventory");
const QString purchaseInvoice = QStringLiteral("purchase_invoice");
constexpr int entryNumberWidth = 42;

} // namespace

// apply() needs the model from buildGrid(), and it also has to follow buildFooter(): a reset or a
// change of rows runs renderFooter(), which writes to the footer's labels. retranslate() needs the
// widgets of all four builders.
QuickProductEntryScreen::QuickProductEntryScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_columns(std::make_unique<GridColumnChoice>(services.preferences, entryColumnsKey,
                                                   entryGridColumns())) {
    setObjectName(QStringLiteral("quickProductEntryScreen"));
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    buildInvoiceBar(layout);
    buildGrid(layout);
    buildFooter(layout);
    m_columns->apply(*m_model);
    retranslate();
    loadReference();
}

QuickProductEntryScreen::~QuickProductEntryScreen() = default;

// The lambdas read m_model only when pressed, as buildGrid() has not created it at this point.
void QuickProductEntryScreen::buildHeader(QLayout* layout) {
    const GridScreenHeader header = addGridScreenHeader(
        this, static_cast<QBoxLayout*>(layout), QStringLiteral("saveAllButton"),
        [this] { m_columns->choose(this, *m_model); }, [this] { submit(); });
    m_title = header.title;
    m_saveAll = header.save;
}

void QuickProductEntryScreen::buildInvoiceBar(QLayout* layout) {
    auto* bar = new QHBoxLayout;
    m_invoiceLabel = new QLabel(this);
    m_invoiceLabel->setObjectName(QStringLiteral("invoiceTypeLabel"));
    look::setText(m_invoiceLabel, TextRole::label);
    bar->addWidget(m_invoiceLabel);
    m_invoiceGroup = new QButtonGroup(this);
    m_invoiceGroup->setExclusive(true);
    const std::pair<QString, QString> segments[] = {{openingInventory, QStringLiteral("inventory")},
                                                    {purchaseInvoice, QStringLiteral("receipt")}};
    for (const auto& [value, icon] : segments) {
        auto* segment = new QPushButton(this);
        segment->setObjectName(value);
        segment->setCheckable(true);
        // Checked before toggled is connected: the handler calls renderFooter(), and neither the
        // model nor the footer's labels exist yet.
        segment->setChecked(value == m_invoiceType);
        look::setComponent(segment, look::Component::segment);
        look::setIcon(segment, icon, look::Tone::normal);
        // value is copied into the lambda because segments is gone once this method returns.
        // Switching in the exclusive group emits toggled twice, for the segment going off and for
        // the one going on, and only the second stores its value.
        connect(segment, &QPushButton::toggled, this, [this, value = value](bool on) {
            if (!on)
                return;
            m_invoiceType = value;
            renderFooter();
        });
        m_invoiceGroup->addButton(segment);
        bar->addWidget(segment);
    }
    bar->addStretch(1);
    static_cast<QBoxLayout*>(layout)->addLayout(bar);
}

void QuickProductEntryScreen::buildGrid(QLayout* layout) {
    m_model = new EntryGridModel(this);
    m_view = new ProductGridView(this);
    m_view->setObjectName(QStringLiteral("entryGrid"));
    // The first date is taken once, when the screen is built. The cell buttons are what the scan
    // and create signals connected below belong to, and the edit grid turns them off.
    auto* delegate = new ProductGridDelegate(
        {.cellButtons = true, .firstDate = QDate::currentDate(), .decimalQuantity = false}, m_view);
    m_view->setItemDelegate(delegate);
    m_view->setGridModel(m_model);
    m_view->verticalHeader()->setFixedWidth(entryNumberWidth);
    connect(delegate, &ProductGridDelegate::scanRequested, this,
            &QuickProductEntryScreen::scanForRow);
    connect(delegate, &ProductGridDelegate::createRequested, this,
            &QuickProductEntryScreen::quickCreate);
    // Rows have to keep their places from submit() until the outcomes are applied to them, so a
    // removal is ignored while saving. The add button is disabled for the same time by
    // setSaving().
    connect(m_view, &ProductGridView::trailingClicked, this, [this](int row) {
        if (!m_saving)
            m_model->removeRowAt(row);
    });
    // These two signals have the same signature, so one list can hold both pointers; modelReset
    // takes other arguments and is connected separately.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &QuickProductEntryScreen::renderFooter);
    connect(m_model, &QAbstractItemModel::modelReset, this, &QuickProductEntryScreen::renderFooter);
    static_cast<QBoxLayout*>(layout)->addWidget(m_view, 1);
    m_addRow = new LButton(QString(), LButtonVariant::text, this);
    m_addRow->setObjectName(QStringLiteral("addRowButton"));
    m_addRow->setIconName(QStringLiteral("add"));
    connect(m_addRow, &QPushButton::clicked, this, [this] {
        m_model->addRow();
        // Makes the first cell of the last row current: with 5 rows after the addition that is row
        // index 4.
        m_view->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 0));
    });
    static_cast<QBoxLayout*>(layout)->addWidget(m_addRow);
}

void QuickProductEntryScreen::buildFooter(QLayout* layout) {
    auto* footer = new QHBoxLayout;
    auto* info = new QLabel(this);
    look::setIconPixmap(info, QStringLiteral("error"), look::Tone::muted, 14);
    footer->addWidget(info);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("rowCount"));
    look::setText(m_count, TextRole::caption, look::Tone::muted);
    footer->addWidget(m_count);
    footer->addStretch(1);
    m_footerType = new QLabel(this);
    m_footerType->setObjectName(QStringLiteral("footerInvoiceType"));
    look::setText(m_footerType, TextRole::label, look::Tone::primary);
    footer->addWidget(m_footerType);
    static_cast<QBoxLayout*>(layout)->addLayout(footer);
}

// gridReferenceOf() depends on the layout direction, so the rows are stored as read and
// retranslate() can run it again for another direction. If the read fails, the error is only
// logged and the choices do not change.
void QuickProductEntryScreen::loadReference() {
    bindTask(
        this, readGridReference(m_services.database),
        [this](const GridReferenceRows& rows) {
            m_referenceRows = rows;
            m_model->setReference(gridReferenceOf(rows, layoutDirection() == Qt::RightToLeft));
        },
        [](const QString& error) {
            qCWarning(lcUi) << "quick entry: reference data failed:" << error;
        });
}

void QuickProductEntryScreen::submit() {
    if (m_saving)
        return;
    const ProductGridTexts& texts = ProductGridTexts::current();
    // A copy, so edits made while the task runs do not reach the rows being submitted.
    const QList<EntryRow> rows = m_model->rows();
    // all_of is also true for an empty list, so a grid with no rows stops here as well. One filled
    // row is enough to go on, and the list is then passed whole: with 3 rows of which 1 is filled,
    // the task gets all 3.
    if (std::all_of(rows.begin(), rows.end(), [](const EntryRow& r) { return r.isBlank(); })) {
        MessageBar::show(this, texts.noRowsToSave);
        return;
    }
    // Set before the task starts, so a second press returns at the top. Both callbacks clear it
    // first; otherwise the screen would stay locked.
    setSaving(true);
    bindTask(
        this, submitEntryRows(m_services.database, rows),
        [this](const QList<EntryOutcome>& outcomes) {
            setSaving(false);
            showOutcomes(outcomes);
        },
        [this](const QString& error) {
            setSaving(false);
            MessageBar::show(this, ProductGridTexts::current().errorPrefix + error, 4000,
                             ShellColors::current().error);
        });
}

// Each comparison adds 1 or 0, so outcomes created, failed, created, skipped count as 2, 1 and 1.
// The model gets the full list, not the counts, since every row needs its own outcome.
void QuickProductEntryScreen::showOutcomes(const QList<EntryOutcome>& outcomes) {
    int created = 0, failed = 0, skipped = 0;
    for (const EntryOutcome& outcome : outcomes) {
        created += outcome.kind == EntryOutcome::Kind::created;
        failed += outcome.kind == EntryOutcome::Kind::failed;
        skipped += outcome.kind == EntryOutcome::Kind::skipped;
    }
    m_model->applyOutcomes(outcomes);
    qCDebug(lcUi) << "quick entry: created" << created << "failed" << failed << "skipped"
                  << skipped;
    showGridSaveMessage(this, ProductGridTexts::current().productsCreated(created), failed,
                        skipped);
}

void QuickProductEntryScreen::scanForRow(int) {
    // A desktop scanner returns no code; a hardware scanner types into the cell.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mode"), QStringLiteral("stockTake"));
    m_services.router.pushNamed(QStringLiteral("scanner"), {}, query);
}

// A key other than category or brand counts as a unit, both for the label and for the repository,
// so a further kind needs a branch in each place. The same key later tells setId() which value of
// the row to set.
void QuickProductEntryScreen::quickCreate(int row, const QString& key) {
    const QString label = key == QLatin1String("category") ? ProductGridTexts::current().category
                          : key == QLatin1String("brand")  ? ProductGridTexts::current().brand
                                                           : ProductGridTexts::current().unit;
    QuickCreateDialog::Create create;
    if (key == QLatin1String("category")) {
        // The dialog can call this after quickCreate() has returned, so it captures a pointer to
        // the repository and none of the method's locals. The repositories must therefore outlive
        // the dialog.
        create = [repository = &m_services.categories](QString name,
                                                       std::optional<QString> nameAr) {
            return repository->create(CategoryInput{.name = name, .nameAr = nameAr});
        };
    } else if (key == QLatin1String("brand")) {
        create = [repository = &m_services.brands](QString name, std::optional<QString> nameAr) {
            return repository->create(name, nameAr);
        };
    } else {
        create = [repository = &m_services.units](QString name, std::optional<QString> nameAr) {
            return repository->create(UnitInput{.name = name, .nameAr = nameAr});
        };
    }
    auto* dialog = new QuickCreateDialog(label, create, this);
    connect(dialog, &QuickCreateDialog::created, this, [this, row, key](const QString& id) {
        // The new record joins every row's choices before this row selects it.
        bindTask(
            this, readGridReference(m_services.database),
            [this, row, key, id](const GridReferenceRows& rows) {
                m_referenceRows = rows;
                m_model->setReference(gridReferenceOf(rows, layoutDirection() == Qt::RightToLeft));
                m_model->setId(row, key, id);
            },
            [](const QString& error) {
                qCWarning(lcUi) << "quick entry: reference data failed:" << error;
            });
    });
    // open() returns at once, so the result can only arrive through the created signal connected
    // above.
    dialog->open();
}

// Keeps the flag and the two buttons in step; change m_saving through this method, not directly.
void QuickProductEntryScreen::setSaving(bool saving) {
    m_saving = saving;
    m_saveAll->setLoading(saving);
    m_addRow->setEnabled(!saving);
}

// Runs after row changes, a model reset, a switch of invoice type and a language change. A type
// other than purchase_invoice is shown as opening inventory.
void QuickProductEntryScreen::renderFooter() {
    const ProductGridTexts& texts = ProductGridTexts::current();
    m_count->setText(texts.itemsCount(m_model->rowCount()));
    m_footerType->setText(m_invoiceType == purchaseInvoice ? texts.purchaseInvoice
                                                           : texts.openingInventory);
    // The remove buttons follow whether more than one row is left.
    m_view->viewport()->update();
}

void QuickProductEntryScreen::retranslate() {
    const ProductGridTexts& texts = ProductGridTexts::current();
    m_title->setText(texts.quickProductEntry);
    m_saveAll->setLabel(texts.saveAll);
    m_addRow->setLabel(texts.addRow);
    m_invoiceLabel->setText(texts.invoiceType + QStringLiteral(":"));
    // The object name identifies each segment, since its visible text is the very thing that
    // changes with the language.
    for (QAbstractButton* segment : m_invoiceGroup->buttons())
        segment->setText(segment->objectName() == purchaseInvoice ? texts.purchaseInvoice
                                                                  : texts.openingInventory);
    m_model->setReference(gridReferenceOf(m_referenceRows, layoutDirection() == Qt::RightToLeft));
    // The view reads the header texts again only when it is told that they changed. Both ends of
    // the range count, so 12 columns give 0 to 11.
    emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
    renderFooter();
}

// Before buildHeader() has set m_title there is nothing to translate, and retranslate() would use
// widgets that are not built.
void QuickProductEntryScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && m_title)
        retranslate();
    QWidget::changeEvent(event);
}
