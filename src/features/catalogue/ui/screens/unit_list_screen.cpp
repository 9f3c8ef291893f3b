/*
 * Shows live lists of units and of conversions, and opens the sheets and delete questions that
 * change them. Three watches over units run side by side: the searched one fills the units tab,
 * the active one supplies the choices of the conversion sheet, and the one over every unit
 * supplies the names in conversion rows. A change of search replaces just the first. Saves and
 * deletes go to the repositories and leave the rows alone; a list is redrawn when its watch
 * reports a change. The tabs must exist before the watches are connected, because the slots write
 * into the panes' models.
 */
#include "features/catalogue/ui/screens/unit_list_screen.h"
#include "core/l10n/common_texts.h"
#include "core/l10n/reading_name.h"

#include "core/data/action_outcome.h"
#include "core/db/database.h"
#include "core/utils/bound_task.h"
#include "core/utils/form_text.h"
#include "core/utils/number_parser.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/catalogue/providers/category_tree.h"
#include "features/catalogue/ui/catalogue_texts.h"
#include "shared/app/search_text.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/master_sheet.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A choice of unit with nothing chosen at first, and its refusal line below.
struct UnitChoiceField {
    // Both widgets are created with the sheet as parent, so this struct only points at them and
    // must not be used once the sheet is gone.
    QComboBox* box = nullptr;
    QLabel* error = nullptr;

    UnitChoiceField(const QString& objectName, const QString& label, const QList<Unit>& units,
                    bool rightToLeft, MasterSheet* sheet) {
        sheet->addRow(new QLabel(label, sheet));
        box = new QComboBox(sheet);
        box->setObjectName(objectName);
        // Each item shows the readable name and carries the unit's id as its data, which is what
        // chosen() hands back.
        for (const Unit& u : units)
            box->addItem(readingName(u, rightToLeft), u.id);
        // A combo box selects its first item as soon as one is added; -1 undoes that, so the user
        // has to pick a unit and check() can tell that none was picked.
        box->setCurrentIndex(-1);
        sheet->addRow(box);
        error = new QLabel(sheet);
        error->setObjectName(objectName + QStringLiteral("Error"));
        error->setTextFormat(Qt::PlainText);
        look::setTone(error, look::Tone::error);
        error->hide();
        sheet->addRow(error);
    }
    // With nothing selected the current data is an invalid variant, so this gives an empty string.
    QString chosen() const { return box->currentData().toString(); }
    // Shows or hides the refusal line and passes the verdict through. The caller decides what
    // valid means, since the second box also depends on the first.
    bool check(bool valid) {
        error->setText(CommonTexts::current().fieldRequired);
        error->setVisible(!valid);
        return valid;
    }
};

} // namespace

UnitListScreen::UnitListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("unitListScreen"));
    const CatalogueTexts& texts = CatalogueTexts::current();
    auto* layout = new QVBoxLayout(this);
    LButton* addButton =
        addScreenHeader(layout, this, texts.units, texts.add, QStringLiteral("addButton"));
    connect(addButton, &QPushButton::clicked, this, &UnitListScreen::add);
    // Needs the layout made above, as buildTabs() adds the tab widget through layout(), and has to
    // run before the connections below, which use the panes.
    buildTabs();

    // No signal of this watch is connected: openConversionSheet() reads its value at the moment
    // the sheet is asked for.
    m_active = services.units.watchAll();
    m_every = services.units.watchEveryUnit();
    // A renamed unit changes the titles of conversion rows too, so this watch redraws them just as
    // the conversions' own watch does.
    connect(m_every.get(), &WatchBase::changed, this, &UnitListScreen::showConversions);
    m_conversionRows = services.conversions.watchAll();
    connect(m_conversionRows.get(), &WatchBase::changed, this, &UnitListScreen::showConversions);
    connect(m_conversionRows.get(), &WatchBase::failed, m_conversionsPane->model(),
            &MasterListModel::setFailed);
    connect(&services.search, &SearchText::changed, this, &UnitListScreen::restartUnits);
    // The first call starts the list with whatever search text is already kept; later calls come
    // from the signal above.
    restartUnits();
}

// Defined here because the header only forward-declares Watch, and destroying the unique_ptr
// members needs the complete type.
UnitListScreen::~UnitListScreen() = default;

void UnitListScreen::buildTabs() {
    const CatalogueTexts& texts = CatalogueTexts::current();
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("unitTabs"));
    m_unitsPane = new MasterListPane({.emptyIcon = QStringLiteral("ruler"),
                                      .emptyTitle = texts.noUnitsFound,
                                      .emptyAction = texts.addUnit,
                                      .onEmptyAction = [this] { openUnitSheet(std::nullopt); }},
                                     &m_services.search, m_tabs);
    // Null for the search: conversions are listed whole, and the search text does not touch them.
    m_conversionsPane = new MasterListPane({.emptyIcon = QStringLiteral("swap"),
                                            .emptyTitle = texts.unitConversions,
                                            .emptySubtitle = texts.allowAlternativeUnits},
                                           nullptr, m_tabs);
    // The order matters: add() takes index 0 to be the units tab.
    m_tabs->addTab(m_unitsPane, texts.units);
    m_tabs->addTab(m_conversionsPane, texts.unitConversions);
    layout()->addWidget(m_tabs);
    connect(m_unitsPane, &MasterListPane::partClicked, this,
            [this](int row, MasterRowDelegate::Part part) {
                // Removal is handled first; a click on whatever other part of a unit's row opens
                // the edit sheet.
                if (part == MasterRowDelegate::Part::remove)
                    return confirmDeleteUnit(row);
                // The row holds only display texts, so the full unit is looked up by id in the
                // watch's current value. If the unit has left that list meanwhile, nothing opens.
                const QString id = m_unitsPane->model()->rowAt(row).id;
                for (const Unit& u : m_listed->value().value_or(QList<Unit>()))
                    if (u.id == id)
                        openUnitSheet(u);
            });
    connect(m_conversionsPane, &MasterListPane::partClicked, this,
            [this](int row, MasterRowDelegate::Part part) {
                // Conversions are never edited.
                if (part == MasterRowDelegate::Part::remove)
                    confirmDeleteConversion(row);
            });
}

// Replaces the searched watch. Assigning the unique_ptr destroys the old watch and its connections
// with it, so the new one has to be connected each time. The model is not cleared here and keeps
// its rows until the new watch reports.
void UnitListScreen::restartUnits() {
    const QString search = m_services.search.text();
    // An empty search is passed as no filter rather than as a text to match.
    m_listed = m_services.units.watchAll(search.isEmpty() ? std::nullopt : std::optional(search));
    connect(m_listed.get(), &WatchBase::changed, this, &UnitListScreen::showUnits);
    connect(m_listed.get(), &WatchBase::failed, m_unitsPane->model(), &MasterListModel::setFailed);
}

void UnitListScreen::showUnits() {
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QList<MasterRow> rows;
    for (const Unit& u : m_listed->value().value_or(QList<Unit>())) {
        // A unit without a short name gets an empty subtitle and an empty chip.
        const QString shortName = u.shortName.value_or(QString());
        rows.append({.id = u.id,
                     .title = readingName(u, rightToLeft),
                     .subtitle = shortName,
                     .chip = shortName,
                     .icon = QStringLiteral("ruler")});
    }
    m_unitsPane->model()->setRows(rows);
}

// Searches the watch over every unit, not the listed or active one, so a conversion keeps its
// names while a search hides its units or after one was deleted.
QString UnitListScreen::unitName(const QString& id) const {
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    for (const Unit& u : m_every->value().value_or(QList<Unit>()))
        if (u.id == id)
            return readingName(u, rightToLeft);
    // A unit not held on this device (yet): its conversion still shows.
    return CatalogueTexts::current().unknownUnit;
}

void UnitListScreen::showConversions() {
    // Both watches must have answered, in whichever order. Drawing with conversions alone would
    // title each row with the unknown-unit text until the units arrived.
    if (!m_every->value() || !m_conversionRows->value())
        return;
    const CatalogueTexts& texts = CatalogueTexts::current();
    // The arrow points from the from-unit to the to-unit in either direction;
    // a left arrow is never mirrored, unlike "<" and ">".
    const QString arrow = layoutDirection() == Qt::RightToLeft ? QStringLiteral("  \u2190  ")
                                                               : QStringLiteral("  ->  ");
    QList<MasterRow> rows;
    // The numeric id travels as text, for example 12 as "12", and confirmDeleteConversion() turns
    // it back into a number. The titles read from-unit, arrow, to-unit.
    for (const UnitConversion& c : *m_conversionRows->value())
        rows.append({.id = QString::number(c.id),
                     .title = unitName(c.fromUnitId) + arrow + unitName(c.toUnitId),
                     .subtitle = texts.conversionFactor + QStringLiteral(": ") +
                                 decimalText(c.conversionFactor),
                     .icon = QStringLiteral("swap"),
                     .editable = false});
    m_conversionsPane->model()->setRows(rows);
}

void UnitListScreen::add() {
    if (m_tabs->currentIndex() == 0)
        openUnitSheet(std::nullopt);
    else
        openConversionSheet();
}

// Opens one sheet for both cases: without a unit the fields start empty and saving creates, with
// one they are filled and saving updates that id. The sheet is returned while still open, before
// anything is saved.
MasterSheet* UnitListScreen::openUnitSheet(const std::optional<Unit>& unit) {
    const CatalogueTexts& texts = CatalogueTexts::current();
    auto* sheet = new MasterSheet(unit ? texts.editUnit : texts.addUnit, this);
    sheet->setObjectName(QStringLiteral("unitSheet"));
    LTextField* name =
        sheet->addField(QStringLiteral("nameField"), texts.unitName, QStringLiteral("ruler"));
    // Only the name is compulsory; the Arabic and short names may stay blank and are then saved as
    // none.
    name->setValidator(LTextField::required);
    LTextField* nameAr =
        sheet->addField(QStringLiteral("nameArField"), texts.arabicLabel(texts.unitName),
                        QStringLiteral("language"));
    LTextField* shortName =
        sheet->addField(QStringLiteral("shortNameField"), texts.shortName, QStringLiteral("edit"));
    if (unit) {
        name->setText(unit->name);
        nameAr->setText(unit->nameAr.value_or(QString()));
        shortName->setText(unit->shortName.value_or(QString()));
    }
    // Saving happens after this call has returned, when the unit behind the reference may no
    // longer exist, so the handler captures a copy of the id.
    const std::optional<QString> id = unit ? std::optional(unit->id) : std::nullopt;
    // The sheet is also the connection's context, so the handler and the field pointers it
    // captured are dropped when the sheet is destroyed.
    connect(sheet, &MasterSheet::saveRequested, sheet, [=, this] {
        if (!name->validate())
            return;
        const UnitInput input{.name = name->text().trimmed(),
                              .nameAr = blankAsNone(nameAr->text()),
                              .shortName = blankAsNone(shortName->text())};
        // Both arms of the conditional need one type, so withoutResult() drops what create()
        // yields to match update().
        sheet->runSave(id ? m_services.units.update(*id, input)
                          : withoutResult(m_services.units.create(input)));
    });
    sheet->open();
    name->setFocus();
    return sheet;
}

MasterSheet* UnitListScreen::openConversionSheet() {
    const CatalogueTexts& texts = CatalogueTexts::current();
    // The choices are every active unit, whatever the units tab searches.
    const QList<Unit> units = m_active->value().value_or(QList<Unit>());
    // A conversion needs two different units. A watch that has not answered yet counts as an empty
    // list and ends here as well.
    if (units.size() < 2) {
        MessageBar::show(this, texts.noUnitsFound);
        return nullptr;
    }
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    auto* sheet = new MasterSheet(texts.addConversion, this);
    sheet->setObjectName(QStringLiteral("conversionSheet"));
    // The choice fields are not widgets owned by the sheet. The save handler holds shared pointers
    // to them, which keeps them alive after this function returns.
    auto from = std::make_shared<UnitChoiceField>(QStringLiteral("fromUnit"), texts.fromUnit, units,
                                                  rightToLeft, sheet);
    auto to = std::make_shared<UnitChoiceField>(QStringLiteral("toUnit"), texts.toUnit, units,
                                                rightToLeft, sheet);
    LTextField* factor = sheet->addField(QStringLiteral("factorField"), texts.conversionFactor,
                                         QStringLiteral("percent"));
    // Text that is no number, 0 and negative values are all refused with the same required-field
    // message.
    factor->setValidator([](const QString& text) -> std::optional<QString> {
        const auto value = parseUserNumber(text);
        if (!value || *value <= 0)
            return CommonTexts::current().fieldRequired;
        return std::nullopt;
    });
    connect(sheet, &MasterSheet::saveRequested, sheet, [=, this] {
        // Each check is stored before the results are combined, so all the refusal lines show at
        // once; chaining the calls with && would stop at the first failure.
        const bool fromValid = from->check(from->box->currentIndex() >= 0);
        // Picking the same unit in both boxes is refused here, and the error appears under the
        // second one.
        const bool toValid =
            to->check(to->box->currentIndex() >= 0 && to->chosen() != from->chosen());
        const bool factorValid = factor->validate();
        if (!fromValid || !toValid || !factorValid)
            return;
        // Dereferencing the parsed factor relies on the validation above having accepted the same
        // text; do not move it ahead of that check.
        sheet->runSave(
            withoutResult(m_services.conversions.create(from->chosen(), to->chosen(),
                                                        *parseUserNumber(factor->text()))),
            [this] { MessageBar::show(this, CatalogueTexts::current().conversionSaved); });
    });
    sheet->open();
    return sheet;
}

void UnitListScreen::confirmDeleteUnit(int row) {
    const CatalogueTexts& texts = CatalogueTexts::current();
    // The id is read before the question is asked and the action captures it instead of the row,
    // because the list may be refilled and its rows may shift before the action runs.
    const QString id = m_unitsPane->model()->rowAt(row).id;
    list_runner::run(this,
                     {.title = texts.deleteTitle,
                      .question = texts.deleteUnitQuestion,
                      .doneMessage = texts.unitDeleted},
                     [this, id] { return m_services.units.remove(id); });
}

void UnitListScreen::confirmDeleteConversion(int row) {
    const CatalogueTexts& texts = CatalogueTexts::current();
    const qint64 id = m_conversionsPane->model()->rowAt(row).id.toLongLong();
    ListAction action{.title = texts.deleteTitle,
                      .question = texts.deleteUnitQuestion,
                      .doneMessage = texts.conversionDeleted};
    // A conversion can be refused because it is being sent, and that failure gets its own message.
    action.failures.beingSynced = texts.conversionBeingSent;
    list_runner::run(this, action, [this, id] { return m_services.conversions.remove(id); });
}
