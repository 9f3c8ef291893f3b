/*
 * Builds the tax screen and the sheet that adds or edits a tax. The constructor lays out the
 * header, the toggle, the default tax's banner and the list, then present() fills them from the
 * repository, the search text and the inactive flag. present() runs again when the repository or
 * the search signals a change and when the toggle is clicked, so the handlers change data and
 * leave the redrawing to it. A click in the list goes through m_listed to a menu, whose actions
 * change the repository or open the sheet. The sheet stores a record only when tax_form::check
 * returns one.
 */
#include "features/finance/ui/screens/tax_screen.h"

#include "core/l10n/reading_name.h"
#include "features/finance/data/finance_texts.h"
#include "features/finance/providers/tax_form.h"
#include "features/finance/ui/screens/finance_field_message.h"
#include "shared/app/search_text.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/master_sheet.h"
#include "shared/widgets/row_menu.h"
#include "shared/widgets/screen_title.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString typeLabel(TaxType type) {
    const FinanceTexts& texts = FinanceTexts::current();
    return type == TaxType::inclusive ? texts.inclusive : texts.exclusive;
}

// The tax sheet's inputs, read into and filled from its form's fields.
struct TaxInputs {
    // The pointers stay null until addTaxInputs fills them, and typed() and show() use them
    // directly, so call neither before that. Copying the struct copies the pointers, not the
    // widgets, which lets the save handler hold its own copy.
    LTextField* name = nullptr;
    LTextField* nameAr = nullptr;
    LTextField* rate = nullptr;
    QButtonGroup* types = nullptr;
    LTextField* description = nullptr;
    QCheckBox* isDefault = nullptr;

    // Takes the texts as typed, unparsed; tax_form::check judges them. The type is the checked
    // button's id, which addTypeRow sets to the enum's value. With no button checked the id would
    // be -1, so show() must have checked a segment first.
    tax_form::Fields typed() const {
        return {.name = name->text(),
                .nameAr = nameAr->text(),
                .rate = rate->text(),
                .type = TaxType(types->checkedId()),
                .description = description->text(),
                .isDefault = isDefault->isChecked()};
    }

    void show(const tax_form::Fields& fields) const {
        name->setText(fields.name);
        nameAr->setText(fields.nameAr);
        rate->setText(fields.rate);
        // Checking one segment unchecks the other, since the group is exclusive by default. The
        // button is found by the same id that typed() casts back.
        types->button(int(fields.type))->setChecked(true);
        description->setText(fields.description);
        isDefault->setChecked(fields.isDefault);
    }
};

// The exclusive and inclusive segments, one checked at a time.
QButtonGroup* addTypeRow(MasterSheet* sheet) {
    sheet->addRow(plainDataLabel(FinanceTexts::current().taxType, sheet));
    auto* typeRow = new QWidget(sheet);
    auto* typeLayout = new QHBoxLayout(typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    // The group belongs to the sheet while the buttons belong to their row widget. It must outlive
    // this function because the type is read from it at save time.
    auto* types = new QButtonGroup(sheet);
    for (const TaxType type : {TaxType::exclusive, TaxType::inclusive}) {
        auto* segment = new QPushButton(typeLabel(type), typeRow);
        segment->setObjectName(type == TaxType::inclusive ? QStringLiteral("inclusiveSegment")
                                                          : QStringLiteral("exclusiveSegment"));
        segment->setCheckable(true);
        look::setComponent(segment, look::Component::segment);
        // The enum's value serves as the button id; typed() and show() both rely on this, so
        // change the three together.
        types->addButton(segment, int(type));
        typeLayout->addWidget(segment);
    }
    sheet->addRow(typeRow);
    return types;
}

// Adds the inputs from the tax's name down to the default switch and returns pointers to them,
// still without a tax's values; openSheet fills them through show().
TaxInputs addTaxInputs(MasterSheet* sheet) {
    const FinanceTexts& texts = FinanceTexts::current();
    TaxInputs in;
    in.name =
        sheet->addField(QStringLiteral("nameField"), texts.taxName, QStringLiteral("percent"));
    in.nameAr = sheet->addField(QStringLiteral("nameArField"), texts.arabicName,
                                QStringLiteral("language"));
    in.rate =
        sheet->addField(QStringLiteral("rateField"), texts.ratePercent, QStringLiteral("numbers"));
    // A hint for on-screen keyboards, not a limit on what can be typed or pasted, so the rate
    // still has to be checked on save.
    in.rate->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    in.types = addTypeRow(sheet);
    in.description = sheet->addField(QStringLiteral("descriptionField"), texts.description,
                                     QStringLiteral("document"));
    in.isDefault = new QCheckBox(texts.defaultTaxSwitch, sheet);
    in.isDefault->setObjectName(QStringLiteral("defaultSwitch"));
    in.isDefault->setToolTip(texts.defaultTaxSubtitle);
    sheet->addRow(in.isDefault);
    sheet->addRow(dataLabel(texts.defaultTaxSubtitle, sheet, TextRole::caption, look::Tone::muted));
    return in;
}

} // namespace

TaxScreen::TaxScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("taxScreen"));
    const FinanceTexts& texts = FinanceTexts::current();
    auto* layout = new QVBoxLayout(this);
    LButton* add =
        addScreenHeader(layout, this, texts.tax, texts.addTax, QStringLiteral("addTaxButton"));
    connect(add, &QPushButton::clicked, this, [this] { openSheet(std::nullopt); });
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("inactiveTaxesToggle"));
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    look::setComponent(m_toggle, look::Component::link);
    layout->addWidget(m_toggle, 0, Qt::AlignLeading);
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        // showInactive is a reference, so this flips the flag the caller keeps and the choice
        // outlasts the screen. A plain bool signals nothing, hence the direct call to present().
        m_services.showInactive = !m_services.showInactive;
        present();
    });

    m_banner = new QWidget(this);
    m_banner->setObjectName(QStringLiteral("defaultTaxBanner"));
    m_banner->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(m_banner, look::Component::note);
    look::setHue(m_banner, Hue::amber);
    auto* bannerRow = new QHBoxLayout(m_banner);
    auto* bannerColumn = new QVBoxLayout;
    bannerColumn->addWidget(
        dataLabel(texts.defaultTax, m_banner, TextRole::caption, look::Tone::muted));
    m_bannerText = plainDataLabel(QString(), m_banner, QStringLiteral("defaultTaxText"));
    look::setTextRole(m_bannerText, TextRole::label);
    bannerColumn->addWidget(m_bannerText);
    bannerRow->addLayout(bannerColumn, 1);
    m_bannerType = plainDataLabel(QString(), m_banner);
    look::setComponent(m_bannerType, look::Component::pill);
    bannerRow->addWidget(m_bannerType);
    layout->addWidget(m_banner);

    m_pane = new MasterListPane({.emptyIcon = QStringLiteral("receipt"),
                                 .emptyTitle = texts.noTaxConfigurations,
                                 .emptyAction = texts.addTax,
                                 .onEmptyAction = [this] { openSheet(std::nullopt); }},
                                &services.search, this);
    m_pane->setObjectName(QStringLiteral("taxList"));
    layout->addWidget(m_pane, 1);
    connect(m_pane, &MasterListPane::partClicked, this, [this](int row) {
        // The row is an index into m_listed, which present() replaces together with the model's
        // rows. The bounds are checked before at(), which must not be given an index outside the
        // list.
        if (row >= 0 && row < m_listed.size())
            actionsFor(m_listed.at(row))->popup(QCursor::pos());
    });
    connect(&services.repository, &TaxRepository::changed, this, &TaxScreen::present);
    connect(&services.search, &SearchText::changed, this, &TaxScreen::present);
    // Comes last because present() uses the toggle, the banner and the pane, which are null until
    // built above.
    present();
}

// Redraws everything from the current state rather than patching single rows, so it can be called
// after any change. It also sets the toggle's text and icon, which depend on the flag.
void TaxScreen::present() {
    const FinanceTexts& texts = FinanceTexts::current();
    const bool showing = m_services.showInactive;
    m_toggle->setText(showing ? texts.hideInactive : texts.showInactive);
    m_toggle->setToolTip(m_toggle->text());
    look::setIcon(m_toggle, showing ? QStringLiteral("eye") : QStringLiteral("eye-off"),
                  look::Tone::primary);

    const QList<TaxConfig>& all = m_services.repository.items();
    // Looked up among all the taxes, not the filtered ones, so a search that leaves the default
    // tax out of the list does not hide its banner.
    const std::optional<TaxConfig> chosen = defaultTax(all);
    m_banner->setVisible(chosen.has_value());
    if (chosen) {
        m_bannerText->setText(readingName(*chosen) + QStringLiteral(" (") +
                              rateText(chosen->rate, 2) + QStringLiteral("%)"));
        m_bannerType->setText(typeLabel(chosen->type));
    }

    // Kept as a member so that a clicked row can be traced back to its tax; it must have the same
    // order and length as the rows built below.
    m_listed = filterTaxes(all, m_services.search.text(), showing);
    QList<MasterRow> rows;
    for (const TaxConfig& tax : m_listed) {
        QString subtitle = typeLabel(tax.type);
        if (tax.description && !tax.description->isEmpty())
            subtitle += QStringLiteral(" · ") + *tax.description;
        // Put in front after the description was added, so an inactive exclusive tax with a
        // description reads inactive, exclusive, description, parted by dots.
        if (!tax.isActive)
            subtitle = texts.inactive + QStringLiteral(" · ") + subtitle;
        QString chip = rateText(tax.rate, 1) + QStringLiteral("%");
        if (tax.isDefault)
            chip += QStringLiteral(" · ") + texts.defaultBadge;
        // The row's own edit and delete are switched off; editing is reached through the menu from
        // actionsFor().
        rows.append({.id = tax.id,
                     .title = readingName(tax),
                     .subtitle = subtitle,
                     .chip = chip,
                     .icon = QStringLiteral("percent"),
                     .editable = false,
                     .deletable = false});
    }
    m_pane->model()->setRows(rows);
}

// The entries run after this returns, and a change can make present() replace m_listed, where the
// tax may live. They therefore capture a copy of the tax or its id, never the reference.
QMenu* TaxScreen::actionsFor(const TaxConfig& tax) {
    const FinanceTexts& texts = FinanceTexts::current();
    const QString id = tax.id;
    QList<RowMenuEntry> entries{
        {texts.edit, QStringLiteral("edit"), [this, tax] { openSheet(tax); }},
        {tax.isActive ? texts.deactivate : texts.activate, QStringLiteral("toggle"), [this, id] {
             list_runner::change(this, {}, [this, id] { m_services.repository.toggleActive(id); });
         }}};
    // An inactive tax has to be activated before it can become the default, and the present
    // default is not offered the action again.
    if (tax.isActive && !tax.isDefault)
        entries.append({texts.setDefault, QStringLiteral("setDefault"), [this, id] {
                            list_runner::change(
                                this, {}, [this, id] { m_services.repository.setDefault(id); });
                        }});
    return rowMenu(this, QStringLiteral("taxActions"), entries);
}

// Without a tax the sheet adds one, with a tax it edits that one. The fields as first shown are
// kept in `opened`, so the check can compare them with what is typed on save.
MasterSheet* TaxScreen::openSheet(const std::optional<TaxConfig>& tax) {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* sheet = new MasterSheet(tax ? texts.editTax : texts.addNewTax, this);
    sheet->setObjectName(QStringLiteral("taxSheet"));
    const tax_form::Fields opened = tax_form::shown(tax);
    const TaxInputs inputs = addTaxInputs(sheet);
    inputs.show(opened);
    TaxRepository& repository = m_services.repository;
    // The handler outlives this call, so it copies the tax, the opened fields and the input
    // pointers. With the sheet as context, the connection ends when the sheet is destroyed.
    connect(sheet, &MasterSheet::saveRequested, sheet, [sheet, tax, opened, inputs, &repository] {
        const tax_form::Check check = tax_form::check(tax, opened, inputs.typed());
        // Both messages are set before the early return, so a bad name and a bad rate show in the
        // same attempt. Without a record the sheet stays open with what was typed.
        inputs.name->setError(fieldMessage(check.name));
        inputs.rate->setError(fieldMessage(check.rate, FinanceTexts::current().zeroToHundred));
        if (!check.record)
            return;
        if (tax)
            repository.update(tax->id, *check.record);
        else
            repository.add(*check.record);
        sheet->accept();
    });
    sheet->open();
    inputs.name->setFocus();
    return sheet;
}
