/*
 * Lists the brands matching the kept search and lets the user add, edit or delete one. Data flows
 * one way: the search text starts a watch, the watch delivers brands, and present() turns them
 * into rows of the pane's model. Edits and deletes go to the repository and do not touch the rows;
 * the list changes when the watch reports again. Row numbers coming back from the pane are looked
 * up in m_brands or in the model, which present() fills in the same order.
 */
#include "features/catalogue/ui/screens/brand_list_screen.h"

#include "core/data/action_outcome.h"
#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/form_text.h"
#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/providers/category_tree.h"
#include "features/catalogue/ui/catalogue_texts.h"
#include "shared/app/search_text.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/master_sheet.h"
#include "shared/widgets/screen_title.h"

#include <QVBoxLayout>

BrandListScreen::BrandListScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("brandListScreen"));
    const CatalogueTexts& texts = CatalogueTexts::current();
    auto* layout = new QVBoxLayout(this);
    LButton* add = addScreenHeader(layout, this, texts.brands, texts.addBrand,
                                   QStringLiteral("addBrandButton"));
    connect(add, &QPushButton::clicked, this, [this] { openSheet(std::nullopt); });
    m_pane = new MasterListPane({.emptyIcon = QStringLiteral("watermark"),
                                 .emptyTitle = texts.noBrandsFound,
                                 .emptyAction = texts.addBrand,
                                 .onEmptyAction = [this] { openSheet(std::nullopt); }},
                                &services.search, this);
    layout->addWidget(m_pane);
    connect(m_pane, &MasterListPane::partClicked, this, &BrandListScreen::onPart);
    connect(&services.search, &SearchText::changed, this, &BrandListScreen::restart);
    // Comes last because restart() connects to the model of m_pane, and it gives the list its
    // first watch without waiting for a change of the search.
    restart();
}

BrandListScreen::~BrandListScreen() = default;

// Replaces the watch whenever the search text changes. The assignment destroys the previous watch
// and its connections with it, so results of an older search can no longer reach present().
void BrandListScreen::restart() {
    const QString search = m_services.search.text();
    // An empty search is passed as none, which asks for the unfiltered list.
    m_watch =
        m_services.repository.watchAll(search.isEmpty() ? std::nullopt : std::optional(search));
    connect(m_watch.get(), &WatchBase::changed, this,
            [this] { present(m_watch->value().value_or(QList<Brand>())); });
    connect(m_watch.get(), &WatchBase::failed, m_pane->model(), &MasterListModel::setFailed);
}

void BrandListScreen::present(const QList<Brand>& brands) {
    // Kept so that onPart can find the full brand, including its Arabic name, from a row number.
    // It has to be updated together with the rows below.
    m_brands = brands;
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QList<MasterRow> rows;
    for (const Brand& b : brands) {
        MasterRow row{
            .id = b.id, .title = readingName(b, rightToLeft), .icon = QStringLiteral("watermark")};
        // Left to right, the Arabic name shows faded below the name.
        if (!rightToLeft && b.nameAr && !b.nameAr->isEmpty())
            row.subtitle = *b.nameAr;
        rows.append(row);
    }
    m_pane->model()->setRows(rows);
}

void BrandListScreen::onPart(int row, MasterRowDelegate::Part part) {
    // Only the remove part deletes; a click on any other part of the line opens the sheet for
    // editing.
    if (part == MasterRowDelegate::Part::remove)
        return confirmDelete(row);
    openSheet(m_brands.value(row));
}

// Builds a fresh sheet on each call, and the presence of a brand decides both the title and
// whether saving updates or creates. The sheet is returned so that a caller can work with it
// further.
MasterSheet* BrandListScreen::openSheet(const std::optional<Brand>& brand) {
    const CatalogueTexts& texts = CatalogueTexts::current();
    auto* sheet = new MasterSheet(brand ? texts.editBrand : texts.addBrand, this);
    sheet->setObjectName(QStringLiteral("brandSheet"));
    LTextField* name =
        sheet->addField(QStringLiteral("nameField"), texts.brandName, QStringLiteral("watermark"));
    name->setValidator(LTextField::required);
    LTextField* nameAr =
        sheet->addField(QStringLiteral("nameArField"), texts.arabicLabel(texts.brandName),
                        QStringLiteral("language"));
    if (brand) {
        name->setText(brand->name);
        nameAr->setText(brand->nameAr.value_or(QString()));
    }
    // Copied out of the brand because the handler below runs long after this call, when the
    // referenced brand may be gone or the list replaced.
    const std::optional<QString> id = brand ? std::optional(brand->id) : std::nullopt;
    // The sheet is the connection's context, so the handler, which uses the sheet and its fields,
    // is dropped when the sheet is destroyed.
    connect(sheet, &MasterSheet::saveRequested, sheet, [this, sheet, name, nameAr, id] {
        if (!name->validate())
            return;
        const QString n = name->text().trimmed();
        const auto ar = blankAsNone(nameAr->text());
        // withoutResult gives the create task the same type as the update task, which the
        // conditional operator needs to pass either one to runSave.
        sheet->runSave(id ? m_services.repository.update(*id, n, ar)
                          : withoutResult(m_services.repository.create(n, ar)));
    });
    sheet->open();
    name->setFocus();
    return sheet;
}

void BrandListScreen::confirmDelete(int row) {
    const CatalogueTexts& texts = CatalogueTexts::current();
    // The id is taken before the question is asked and captured by value. If the list changes
    // while the user decides, row 2 may hold another brand by then, but the delete still names the
    // one that was clicked.
    const QString id = m_pane->model()->rowAt(row).id;
    list_runner::run(this,
                     {.title = texts.deleteTitle,
                      .question = texts.deleteBrandQuestion,
                      .doneMessage = texts.brandDeleted},
                     [this, id] { return m_services.repository.remove(id); });
}
