/*
 * Lists fixed assets with a search, a status filter and summary chips, and opens sheets to view,
 * add, edit, dispose of or delete one. The list and the summary are separate repository watches:
 * their changed signals redraw the screen, so saving code does not touch the rows itself. A new
 * search or status goes through restart, which returns to one page, while scrolling to the end
 * raises the limit; both then replace the list's watch in watchPage. The detail sheet decides by
 * the asset's status which actions are offered.
 */
#include "features/finance/ui/screens/fixed_assets_screen.h"

#include "core/data/action_outcome.h"
#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "features/finance/data/finance_texts.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "features/finance/providers/asset_form.h"
#include "features/finance/providers/asset_list_state.h"
#include "features/finance/ui/screens/finance_field_message.h"
#include "features/finance/ui/screens/sheet_date_row.h"
#include "shared/app/search_text.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/master_sheet.h"
#include "shared/widgets/screen_title.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Any method other than declining balance is labelled as straight line.
QString methodLabel(DepreciationMethod method) {
    const FinanceTexts& texts = FinanceTexts::current();
    return method == DepreciationMethod::decliningBalance ? texts.decliningBalance
                                                          : texts.straightLine;
}

// For reading only: the editing sheet is filled from asset_form's own fields, so the decimals
// dropped here do not find their way into a save.
QString whole(double amount) {
    return Formatters::amount(amount, 0);
}

// One figure of the detail sheet: its label at the start, its value at the end.
void addDetailRow(QVBoxLayout* column, QWidget* parent, const QString& label,
                  const QString& value) {
    // The row layout is created without a parent and is owned once addLayout takes it; the labels
    // belong to the parent widget passed in.
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 6);
    row->addWidget(dataLabel(label, parent, TextRole::body, look::Tone::muted));
    row->addStretch(1);
    row->addWidget(dataLabel(value, parent, TextRole::label));
    column->addLayout(row);
}

// The asset sheet's inputs, read into and filled from its form's fields.
struct AssetInputs {
    LTextField* name = nullptr;
    LTextField* nameAr = nullptr;
    // Shared because this struct is copied into the save handler while the date row holds the same
    // pointer. A date picked there is then seen by every copy. It is null until addAssetInputs
    // makes it.
    std::shared_ptr<QDateTime> purchaseDate;
    QPushButton* dateButton = nullptr;
    LTextField* price = nullptr;
    QComboBox* method = nullptr;
    LTextField* life = nullptr;
    LTextField* salvage = nullptr;
    LTextField* location = nullptr;
    LTextField* notes = nullptr;

    // Reads the date through the shared pointer and turns the box's item data back into the enum.
    // The texts go out unparsed for asset_form::check to judge.
    asset_form::Fields typed() const {
        return {.name = name->text(),
                .nameAr = nameAr->text(),
                .purchaseDate = *purchaseDate,
                .price = price->text(),
                .method = DepreciationMethod(method->currentData().toInt()),
                .lifeYears = life->text(),
                .salvage = salvage->text(),
                .location = location->text(),
                .notes = notes->text()};
    }

    // Writes into the shared date instead of replacing the pointer, so the date row keeps working
    // on the same value. A plain date announces no change, which is why the button's text is set
    // here too.
    void show(const asset_form::Fields& fields) const {
        name->setText(fields.name);
        nameAr->setText(fields.nameAr);
        *purchaseDate = fields.purchaseDate;
        dateButton->setText(Formatters::date(fields.purchaseDate));
        price->setText(fields.price);
        // Finds the entry by its stored number, not by position or label, so the order of the
        // entries can change freely.
        method->setCurrentIndex(method->findData(int(fields.method)));
        life->setText(fields.lifeYears);
        salvage->setText(fields.salvage);
        location->setText(fields.location);
        notes->setText(fields.notes);
    }

    // Each checked field is set on every attempt, with none for one that passes, so old messages
    // do not linger.
    void showErrors(const asset_form::Check& check) const {
        const FinanceTexts& texts = FinanceTexts::current();
        name->setError(fieldMessage(check.name));
        price->setError(fieldMessage(check.price, texts.invalidValue));
        life->setError(fieldMessage(check.life, texts.atLeastOne));
        // Salvage is the one field with two texts of its own: one for a figure that does not read,
        // and one for a salvage value above the price.
        salvage->setError(fieldMessage(check.salvage, texts.enterValidNumber, texts.invalidValue));
    }
};

// The asset sheet's fields, in their order. A stored asset's purchase date
// and price cannot change.
AssetInputs addAssetInputs(MasterSheet* sheet, bool stored, QDate today) {
    const FinanceTexts& texts = FinanceTexts::current();
    AssetInputs in;
    in.name =
        sheet->addField(QStringLiteral("nameField"), texts.assetName, QStringLiteral("building"));
    in.nameAr = sheet->addField(QStringLiteral("nameArField"), texts.assetNameArabic,
                                QStringLiteral("language"));
    // Has to exist before the date row is added, because the row is given this pointer and shares
    // it from then on.
    in.purchaseDate = std::make_shared<QDateTime>();
    in.dateButton = addDateRow(sheet, {.label = texts.purchaseDate,
                                       .buttonName = QStringLiteral("purchaseDateButton"),
                                       .pickerName = QStringLiteral("purchaseDatePicker"),
                                       .date = in.purchaseDate,
                                       .latest = today});
    // Locked for a stored asset, like the price below; the form still receives both values through
    // typed.
    in.dateButton->setEnabled(!stored);
    in.price = sheet->addField(QStringLiteral("priceField"), texts.purchasePrice,
                               QStringLiteral("payments"));
    in.price->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    in.price->setEnabled(!stored);
    sheet->addRow(dataLabel(texts.depreciationMethod, sheet, TextRole::body, look::Tone::muted));
    in.method = new QComboBox(sheet);
    in.method->setObjectName(QStringLiteral("methodBox"));
    // The enum travels as an int in the item data. show searches for that int and typed casts it
    // back, so the three places have to use the same conversion.
    in.method->addItem(texts.straightLine, int(DepreciationMethod::straightLine));
    in.method->addItem(texts.decliningBalance, int(DepreciationMethod::decliningBalance));
    sheet->addRow(in.method);
    in.life = sheet->addField(QStringLiteral("lifeField"), texts.usefulLifeYears,
                              QStringLiteral("history"));
    // The hint guides the on-screen keyboard and does not check the text; a refused life is
    // reported by the form.
    in.life->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    in.salvage = sheet->addField(QStringLiteral("salvageField"), texts.salvageValue,
                                 QStringLiteral("payments"));
    in.salvage->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    in.location = sheet->addField(QStringLiteral("locationField"), texts.location,
                                  QStringLiteral("location"));
    in.notes =
        sheet->addField(QStringLiteral("notesField"), texts.notes, QStringLiteral("document"));
    return in;
}

// Closes the asset's detail sheet, when there is one still open.
std::function<void()> dismissing(LBottomSheet* detail) {
    // The pointer turns null when the sheet is destroyed, so a callback that comes after the user
    // has closed the detail does nothing.
    return [sheet = QPointer<LBottomSheet>(detail)] {
        if (sheet)
            sheet->dismiss();
    };
}

} // namespace

// Builds the header, filter, summary and list from top to bottom, then connects the sources and
// starts the first watch last, when the widgets that its signals update exist.
FixedAssetsScreen::FixedAssetsScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("fixedAssetsScreen"));
    const FinanceTexts& texts = FinanceTexts::current();
    auto* layout = new QVBoxLayout(this);
    LButton* add = addScreenHeader(layout, this, texts.fixedAssets, texts.addAsset,
                                   QStringLiteral("addAssetButton"));
    connect(add, &QPushButton::clicked, this, [this] { openSheet(std::nullopt); });

    m_filter = new QToolButton(this);
    m_filter->setObjectName(QStringLiteral("assetFilterButton"));
    m_filter->setToolTip(texts.filter);
    m_filter->setPopupMode(QToolButton::InstantPopup);
    look::setComponent(m_filter, look::Component::menuButton);
    auto* menu = new QMenu(m_filter);
    // No status stands for all assets, and the same empty value is what the state and the
    // repository's query receive.
    QList<std::pair<QString, std::optional<AssetStatus>>> choices{{texts.all, std::nullopt}};
    for (const AssetStatus status : allStatuses<AssetStatus>())
        choices.append({statusLabel(status), status});
    for (const auto& [label, status] : choices) {
        QAction* action = menu->addAction(label);
        // Named after the status's wire form and not its translated label, so the name is the same
        // in each language.
        action->setObjectName(QStringLiteral("assetFilter:") +
                              (status ? assetStatusWire(*status) : QStringLiteral("all")));
        // The status is copied into the handler, because the list of choices is local and gone by
        // the time the menu is used.
        connect(action, &QAction::triggered, this,
                [this, status] { m_services.state.setStatus(status); });
    }
    m_filter->setMenu(menu);
    layout->addWidget(m_filter, 0, Qt::AlignLeading);

    buildSummary(this);
    layout->addWidget(m_summary);

    m_pane = new MasterListPane({.emptyIcon = QStringLiteral("building"),
                                 .emptyTitle = texts.noFixedAssetsFound,
                                 .emptyAction = texts.addAsset,
                                 .onEmptyAction = [this] { openSheet(std::nullopt); }},
                                &services.search, this);
    m_pane->setObjectName(QStringLiteral("assetList"));
    layout->addWidget(m_pane, 1);
    // The row is checked against m_assets before use, so a number that no longer matches the list
    // opens nothing.
    connect(m_pane, &MasterListPane::partClicked, this, [this](int row) {
        if (row >= 0 && row < m_assets.size())
            openDetail(m_assets.at(row));
    });
    // Reaching the bottom asks for more. The signal can come repeatedly at the end of the list, so
    // loadMore itself decides whether a further page is due.
    connect(m_pane->view()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) {
                if (value >= m_pane->view()->verticalScrollBar()->maximum())
                    loadMore();
            });
    // Search and status both change which assets match, so both start again from one page.
    connect(&services.search, &SearchText::changed, this, &FixedAssetsScreen::restart);
    connect(&services.state, &AssetListState::changed, this, &FixedAssetsScreen::restart);

    // This watch takes neither the search nor the status, so the chips describe the assets as a
    // whole and do not follow the filter. It is kept for the life of the screen, while the list's
    // watch is replaced.
    m_summaryWatch = services.repository.watchSummary();
    connect(m_summaryWatch.get(), &WatchBase::changed, this, &FixedAssetsScreen::presentSummary);
    // When the summary cannot be read the chips disappear, and the list below goes on working.
    connect(m_summaryWatch.get(), &WatchBase::failed, m_summary, &QWidget::hide);
    restart();
}

FixedAssetsScreen::~FixedAssetsScreen() = default;

void FixedAssetsScreen::buildSummary(QWidget* parent) {
    const FinanceTexts& texts = FinanceTexts::current();
    m_summary = new QWidget(parent);
    m_summary->setObjectName(QStringLiteral("assetSummary"));
    auto* row = new QHBoxLayout(m_summary);
    row->setContentsMargins(0, 0, 0, 0);
    // The order matters: presentSummary fills the value labels by index, so a chip moved here has
    // to be moved there as well.
    const QList<std::pair<QString, Hue>> chips{{texts.totalAssets, Hue::blue},
                                               {texts.bookValue, Hue::violet},
                                               {texts.totalDepreciation, Hue::red},
                                               {texts.statusActive, Hue::green}};
    for (const auto& [label, hue] : chips) {
        auto* chip = new QWidget(m_summary);
        chip->setAttribute(Qt::WA_StyledBackground);
        look::setComponent(chip, look::Component::note);
        look::setHue(chip, hue);
        auto* column = new QVBoxLayout(chip);
        column->setContentsMargins(10, 6, 10, 6);
        QLabel* caption = dataLabel(label, chip, TextRole::caption);
        look::setHue(caption, hue);
        column->addWidget(caption);
        QLabel* value = dataLabel(QString(), chip, TextRole::figure);
        value->setObjectName(QStringLiteral("assetSummaryValue"));
        look::setHue(value, hue);
        column->addWidget(value);
        m_summaryValues.append(value);
        row->addWidget(chip);
    }
    // Hidden until the first summary arrives, so the chips are not seen without figures.
    m_summary->hide();
}

void FixedAssetsScreen::presentSummary() {
    const std::optional<FixedAssetSummary>& summary = m_summaryWatch->value();
    // Hidden for a missing summary and also for one with no assets, where the chips would show
    // nothing but zeros.
    m_summary->setVisible(summary && summary->totalAssets > 0);
    if (!summary)
        return;
    // Indexes 0 to 3 follow the chips made in buildSummary: the number of assets, book value,
    // depreciation and active assets.
    m_summaryValues[0]->setText(QString::number(summary->totalAssets));
    m_summaryValues[1]->setText(whole(summary->totalBookValue));
    m_summaryValues[2]->setText(whole(summary->totalDepreciation));
    m_summaryValues[3]->setText(QString::number(summary->activeAssets));
}

void FixedAssetsScreen::restart() {
    // The limit has to be reset before the new watch; otherwise a fresh search would ask for as
    // many rows as the last one had scrolled to.
    m_limit = FixedAssetRepository::pageSize;
    watchPage();
}

void FixedAssetsScreen::loadMore() {
    // A further page only while the last one came back full.
    if (!m_watch || !m_watch->value() || m_assets.size() < m_limit)
        return;
    // Raises the limit and watches again from the first row instead of adding a separate page.
    // With a page size of 20, the limit goes from 20 to 40 and 40 rows are asked for. Until they
    // arrive, the 20 rows held are fewer than the limit, so further scroll signals are turned away
    // by the check above.
    m_limit += FixedAssetRepository::pageSize;
    watchPage();
}

void FixedAssetsScreen::watchPage() {
    const QString search = m_services.search.text();
    // Replaces the former watch, so its results no longer drive the list. An empty search is
    // passed as none, which means no text filter and not a search for an empty text.
    m_watch =
        m_services.repository.watchAll(search.isEmpty() ? std::nullopt : std::optional(search),
                                       m_services.state.status(), m_limit);
    // The handlers are tied to the new watch object, so they have to be connected again each time
    // one is made.
    connect(m_watch.get(), &WatchBase::changed, this, &FixedAssetsScreen::present);
    connect(m_watch.get(), &WatchBase::failed, this,
            [this] { m_pane->model()->setFailed(FinanceTexts::current().errorLoadingAssets); });
}

void FixedAssetsScreen::present() {
    // Kept as a copy for the row clicks and for loadMore's count. A watch without a value yet
    // gives an empty list.
    m_assets = m_watch->value().value_or(QList<FixedAssetModel>());
    const FinanceTexts& texts = FinanceTexts::current();
    QList<MasterRow> rows;
    for (const FixedAssetModel& a : m_assets) {
        // The percentage keeps one decimal, so 12.34 reads as 12.3%, while the money figures have
        // none, to keep the line short.
        QString subtitle = texts.depreciation + QStringLiteral(" ") +
                           QString::number(a.depreciationPercentage(), 'f', 1) +
                           QStringLiteral("% · ") + texts.purchase + QStringLiteral(" ") +
                           whole(a.purchasePrice) + QStringLiteral(" · ") + texts.bookValue +
                           QStringLiteral(" ") + whole(a.bookValue()) + QStringLiteral(" · ") +
                           texts.accDepr + QStringLiteral(" ") + whole(a.accumulatedDepreciation);
        // Put in front only when there is text, so the line does not open with a bare separator.
        if (a.location && !a.location->isEmpty())
            subtitle = *a.location + QStringLiteral(" · ") + subtitle;
        // The row has no edit or delete of its own, because what may be done depends on the status
        // and is offered in the detail sheet.
        rows.append({.id = a.id,
                     .title = readingName(a),
                     .subtitle = subtitle,
                     .chip = statusLabel(a.status),
                     .icon = QStringLiteral("building"),
                     .editable = false,
                     .deletable = false});
    }
    m_pane->model()->setRows(rows);
    // Setting the status leads through restart to a new watch, so the button's label is refreshed
    // here together with the rows it describes.
    const QString filterLabel =
        m_services.state.status() ? statusLabel(*m_services.state.status()) : texts.all;
    m_filter->setText(texts.filter + QStringLiteral(": ") + filterLabel);
}

// Shows the asset as it was when clicked: the figures are written once into labels and do not
// follow later changes. The sheet is opened without blocking and returned to the caller.
LBottomSheet* FixedAssetsScreen::openDetail(const FixedAssetModel& asset) {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* sheet = new LBottomSheet(this, {.initial = 0.7, .smallest = 0.4, .largest = 0.9});
    sheet->setObjectName(QStringLiteral("assetDetail"));
    auto* scroll = new QScrollArea(sheet->panel());
    // Lets the body take the width of the scroll area, so the values stay at the far edge and just
    // the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    QLabel* heading = dataLabel(readingName(asset), body, TextRole::heading);
    heading->setObjectName(QStringLiteral("assetDetailName"));
    column->addWidget(heading);
    if (asset.location && !asset.location->isEmpty()) {
        column->addWidget(dataLabel(*asset.location, body, TextRole::body, look::Tone::muted));
    }
    addDetailRow(column, body, texts.purchaseDate, Formatters::date(asset.purchaseDate));
    addDetailRow(column, body, texts.purchasePrice, whole(asset.purchasePrice));
    addDetailRow(column, body, texts.bookValue, whole(asset.bookValue()));
    addDetailRow(column, body, texts.accumulatedDepreciation, whole(asset.accumulatedDepreciation));
    addDetailRow(column, body, texts.salvageValue, whole(asset.salvageValue));
    auto* divider = new QFrame(body);
    look::setComponent(divider, look::Component::divider);
    column->addWidget(divider);
    addDetailRow(column, body, texts.depreciationMethod, methodLabel(asset.depreciationMethod));
    addDetailRow(column, body, texts.depreciationRate,
                 QString::number(asset.depreciationRate(), 'f', 0) + QStringLiteral("%"));
    // Rounds months up to whole years: 12 gives 23 / 12 = 1, 13 gives 24 / 12 = 2, and 30 gives 41
    // / 12 = 3. A life of zero or fewer months shows as 0 years.
    const qint64 lifeYears = asset.usefulLifeMonths > 0 ? (asset.usefulLifeMonths + 11) / 12 : 0;
    addDetailRow(column, body, texts.usefulLife, texts.yearCount(lifeYears));
    // Worked out at the clock's present moment, unlike the stored figures around it, so it can
    // differ between two openings of the same asset.
    addDetailRow(column, body, texts.remainingLife,
                 texts.yearCount(asset.remainingUsefulLifeYears(m_services.clock.now())));
    addDetailRow(column, body, texts.annualDepreciation, whole(asset.annualDepreciation()));

    auto* actions = new QHBoxLayout;
    // An active asset can be edited or disposed of, and a disposed one can be deleted. With any
    // other status the row of actions stays empty.
    if (asset.status == AssetStatus::active) {
        auto* edit = new LButton(texts.edit, LButtonVariant::outlined, body);
        edit->setObjectName(QStringLiteral("assetEditButton"));
        edit->setIconName(QStringLiteral("edit"));
        auto* dispose = new LButton(texts.dispose, LButtonVariant::primary, body);
        dispose->setObjectName(QStringLiteral("assetDisposeButton"));
        dispose->setIconName(QStringLiteral("delete"));
        dispose->setAccent(LButtonAccent::error);
        actions->addWidget(edit);
        actions->addWidget(dispose);
        // The asset is copied, since the reference may point into m_assets, which present
        // replaces. The detail is dismissed first so that the editing sheet does not open on top
        // of figures about to change.
        connect(edit, &QPushButton::clicked, this, [this, sheet, asset] {
            sheet->dismiss();
            openSheet(asset);
        });
        // The detail stays open behind the question and is passed on, so that it can be closed as
        // part of the disposal and not before the user has answered.
        connect(dispose, &QPushButton::clicked, this,
                [this, sheet, asset] { confirmDispose(asset, sheet); });
    } else if (asset.status == AssetStatus::disposed) {
        auto* remove = new LButton(texts.deleteTitle, LButtonVariant::primary, body);
        remove->setObjectName(QStringLiteral("assetDeleteButton"));
        remove->setIconName(QStringLiteral("delete"));
        remove->setAccent(LButtonAccent::error);
        remove->setFullWidth(true);
        actions->addWidget(remove);
        connect(remove, &QPushButton::clicked, this,
                [this, sheet, asset] { confirmDelete(asset, sheet); });
    }
    column->addLayout(actions);
    column->addStretch(1);
    // Qt needs the body's layout in place before setWidget is called, so this comes after the rows
    // and actions are added.
    scroll->setWidget(body);
    sheet->contentLayout()->addWidget(scroll);
    sheet->open();
    return sheet;
}

// Takes a copy of the id because the action runs after the question, when the referenced asset may
// be gone. The detail sheet is held through dismissing, which copes with its being closed in the
// meantime.
void FixedAssetsScreen::confirmDispose(const FixedAssetModel& asset, LBottomSheet* detail) {
    const FinanceTexts& texts = FinanceTexts::current();
    const QString id = asset.id;
    list_runner::run(
        this, {.title = texts.disposeAsset, .question = texts.disposeAssetQuestion},
        [this, id] { return m_services.repository.disposeAsset(id); }, dismissing(detail));
}

// Works like confirmDispose with the repository's remove. The rule that a disposed asset is the
// one to offer deletion lives in openDetail, where the button is made.
void FixedAssetsScreen::confirmDelete(const FixedAssetModel& asset, LBottomSheet* detail) {
    const FinanceTexts& texts = FinanceTexts::current();
    const QString id = asset.id;
    list_runner::run(
        this, {.title = texts.deleteTitle, .question = texts.deleteAssetQuestion},
        [this, id] { return m_services.repository.remove(id); }, dismissing(detail));
}

MasterSheet* FixedAssetsScreen::openSheet(const std::optional<FixedAssetModel>& asset) {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* sheet = new MasterSheet(asset ? texts.editAsset : texts.addNewAsset, this);
    sheet->setObjectName(QStringLiteral("assetSheet"));
    // The present moment is passed in for the form's opening values, and these are kept so that
    // the check can compare them with what is typed later.
    const asset_form::Fields opened = asset_form::shown(asset, m_services.clock.now());
    // Whether an asset was given decides if the date and price are locked; today is handed on as
    // the latest date of the picker.
    const AssetInputs inputs = addAssetInputs(sheet, asset.has_value(), m_services.clock.today());
    inputs.show(opened);
    FixedAssetRepository& repository = m_services.repository;
    // The handler outlives this call, so it copies the asset, the opening fields and the inputs,
    // whose shared date stays alive with it. The repository is captured by reference and has to
    // outlive the sheet.
    connect(sheet, &MasterSheet::saveRequested, sheet, [sheet, asset, opened, inputs, &repository] {
        const asset_form::Check check = asset_form::check(asset, opened, inputs.typed());
        inputs.showErrors(check);
        // No record means that a field was refused, so nothing is written and the sheet stays open
        // with the messages.
        if (!check.record)
            return;
        // The record holds either an edit of a stored asset or a new one, and its type chooses the
        // repository call. Both go through runSave; the created asset is dropped, because just the
        // outcome is needed there.
        if (const auto* edit = std::get_if<FixedAssetEdit>(&*check.record))
            sheet->runSave(repository.update(*edit));
        else
            sheet->runSave(
                withoutResult(repository.create(std::get<NewFixedAsset>(*check.record))));
    });
    sheet->open();
    // The name can be edited in both cases, so unlike the currency sheet this one needs no other
    // first field.
    inputs.name->setFocus();
    return sheet;
}
