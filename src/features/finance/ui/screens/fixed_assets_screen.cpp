#include "features/finance/ui/screens/fixed_assets_screen.h"

#include "core/data/action_outcome.h"
#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/clock.h"
#include "core/utils/form_text.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "features/finance/data/finance_texts.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "features/finance/providers/asset_list_state.h"
#include "shared/app/search_text.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/master_sheet.h"
#include "shared/widgets/screen_title.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString methodLabel(DepreciationMethod method) {
    const FinanceTexts& texts = FinanceTexts::current();
    return method == DepreciationMethod::decliningBalance ? texts.decliningBalance
                                                          : texts.straightLine;
}

QString whole(double amount) {
    return Formatters::amount(amount, 0);
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// One figure of the detail sheet: its label at the start, its value at the end.
void addDetailRow(QVBoxLayout* column, QWidget* parent, const QString& label,
                  const QString& value) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 6);
    QLabel* name = plainLabel(label, parent);
    look::setTone(name, look::Tone::muted);
    row->addWidget(name);
    row->addStretch(1);
    QLabel* figure = plainLabel(value, parent);
    look::setTextRole(figure, TextRole::label);
    row->addWidget(figure);
    column->addLayout(row);
}

// The refusal of a typed figure: none when it reads as a number within the
// largest amount that passes `accept`.
std::optional<QString> figureError(const QString& text, const std::function<bool(double)>& accept,
                                   const QString& refusal) {
    const std::optional<double> value = parseUserNumber(text);
    if (!value || std::abs(*value) > money::largestAmount || !accept(*value))
        return refusal;
    return std::nullopt;
}

// Closes the asset's detail sheet, when there is one still open.
std::function<void()> dismissing(LBottomSheet* detail) {
    return [sheet = QPointer<LBottomSheet>(detail)] {
        if (sheet)
            sheet->dismiss();
    };
}

} // namespace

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
    QList<std::pair<QString, std::optional<AssetStatus>>> choices{{texts.all, std::nullopt}};
    for (const AssetStatus status : allStatuses<AssetStatus>())
        choices.append({statusLabel(status), status});
    for (const auto& [label, status] : choices) {
        QAction* action = menu->addAction(label);
        action->setObjectName(QStringLiteral("assetFilter:") +
                              (status ? assetStatusWire(*status) : QStringLiteral("all")));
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
    connect(m_pane, &MasterListPane::partClicked, this, [this](int row) {
        if (row >= 0 && row < m_assets.size())
            openDetail(m_assets.at(row));
    });
    connect(m_pane->view()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) {
                if (value >= m_pane->view()->verticalScrollBar()->maximum())
                    loadMore();
            });
    connect(&services.search, &SearchText::changed, this, &FixedAssetsScreen::restart);
    connect(&services.state, &AssetListState::changed, this, &FixedAssetsScreen::restart);

    m_summaryWatch = services.repository.watchSummary();
    connect(m_summaryWatch.get(), &WatchBase::changed, this, &FixedAssetsScreen::presentSummary);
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
        QLabel* caption = plainLabel(label, chip);
        look::setTextRole(caption, TextRole::caption);
        look::setHue(caption, hue);
        column->addWidget(caption);
        QLabel* value = plainLabel(QString(), chip);
        value->setObjectName(QStringLiteral("assetSummaryValue"));
        look::setTextRole(value, TextRole::figure);
        look::setHue(value, hue);
        column->addWidget(value);
        m_summaryValues.append(value);
        row->addWidget(chip);
    }
    m_summary->hide();
}

void FixedAssetsScreen::presentSummary() {
    const std::optional<FixedAssetSummary>& summary = m_summaryWatch->value();
    m_summary->setVisible(summary && summary->totalAssets > 0);
    if (!summary)
        return;
    m_summaryValues[0]->setText(QString::number(summary->totalAssets));
    m_summaryValues[1]->setText(whole(summary->totalBookValue));
    m_summaryValues[2]->setText(whole(summary->totalDepreciation));
    m_summaryValues[3]->setText(QString::number(summary->activeAssets));
}

void FixedAssetsScreen::restart() {
    m_limit = FixedAssetRepository::pageSize;
    watchPage();
}

void FixedAssetsScreen::loadMore() {
    // A further page only while the last one came back full.
    if (!m_watch || !m_watch->value() || m_assets.size() < m_limit)
        return;
    m_limit += FixedAssetRepository::pageSize;
    watchPage();
}

void FixedAssetsScreen::watchPage() {
    const QString search = m_services.search.text();
    m_watch =
        m_services.repository.watchAll(search.isEmpty() ? std::nullopt : std::optional(search),
                                       m_services.state.status(), m_limit);
    connect(m_watch.get(), &WatchBase::changed, this, &FixedAssetsScreen::present);
    connect(m_watch.get(), &WatchBase::failed, this,
            [this] { m_pane->model()->setFailed(FinanceTexts::current().errorLoadingAssets); });
}

void FixedAssetsScreen::present() {
    m_assets = m_watch->value().value_or(QList<FixedAssetModel>());
    const FinanceTexts& texts = FinanceTexts::current();
    QList<MasterRow> rows;
    for (const FixedAssetModel& a : m_assets) {
        QString subtitle = texts.depreciation + QStringLiteral(" ") +
                           QString::number(a.depreciationPercentage(), 'f', 1) +
                           QStringLiteral("% · ") + texts.purchase + QStringLiteral(" ") +
                           whole(a.purchasePrice) + QStringLiteral(" · ") + texts.bookValue +
                           QStringLiteral(" ") + whole(a.bookValue()) + QStringLiteral(" · ") +
                           texts.accDepr + QStringLiteral(" ") + whole(a.accumulatedDepreciation);
        if (a.location && !a.location->isEmpty())
            subtitle = *a.location + QStringLiteral(" · ") + subtitle;
        rows.append({.id = a.id,
                     .title = readingName(a),
                     .subtitle = subtitle,
                     .chip = statusLabel(a.status),
                     .icon = QStringLiteral("building"),
                     .editable = false,
                     .deletable = false});
    }
    m_pane->model()->setRows(rows);
    const QString filterLabel =
        m_services.state.status() ? statusLabel(*m_services.state.status()) : texts.all;
    m_filter->setText(texts.filter + QStringLiteral(": ") + filterLabel);
}

LBottomSheet* FixedAssetsScreen::openDetail(const FixedAssetModel& asset) {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* sheet = new LBottomSheet(this, {.initial = 0.7, .smallest = 0.4, .largest = 0.9});
    sheet->setObjectName(QStringLiteral("assetDetail"));
    auto* scroll = new QScrollArea(sheet->panel());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    QLabel* heading = plainLabel(readingName(asset), body);
    heading->setObjectName(QStringLiteral("assetDetailName"));
    look::setTextRole(heading, TextRole::heading);
    column->addWidget(heading);
    if (asset.location && !asset.location->isEmpty()) {
        QLabel* where = plainLabel(*asset.location, body);
        look::setTone(where, look::Tone::muted);
        column->addWidget(where);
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
    const qint64 lifeYears = asset.usefulLifeMonths > 0 ? (asset.usefulLifeMonths + 11) / 12 : 0;
    addDetailRow(column, body, texts.usefulLife, texts.yearCount(lifeYears));
    addDetailRow(column, body, texts.remainingLife,
                 texts.yearCount(asset.remainingUsefulLifeYears(m_services.clock.now())));
    addDetailRow(column, body, texts.annualDepreciation, whole(asset.annualDepreciation()));

    auto* actions = new QHBoxLayout;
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
        connect(edit, &QPushButton::clicked, this, [this, sheet, asset] {
            sheet->dismiss();
            openSheet(asset);
        });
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
    scroll->setWidget(body);
    sheet->contentLayout()->addWidget(scroll);
    sheet->open();
    return sheet;
}

void FixedAssetsScreen::confirmDispose(const FixedAssetModel& asset, LBottomSheet* detail) {
    const FinanceTexts& texts = FinanceTexts::current();
    const QString id = asset.id;
    list_runner::run(
        this, {.title = texts.disposeAsset, .question = texts.disposeAssetQuestion},
        [this, id] { return m_services.repository.disposeAsset(id); }, dismissing(detail));
}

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
    LTextField* name =
        sheet->addField(QStringLiteral("nameField"), texts.assetName, QStringLiteral("building"));
    name->setValidator(LTextField::required);
    LTextField* nameAr = sheet->addField(QStringLiteral("nameArField"), texts.assetNameArabic,
                                         QStringLiteral("language"));

    // The purchase date: a button showing the choice, opening a calendar.
    auto chosenDate =
        std::make_shared<QDateTime>(asset ? asset->purchaseDate : m_services.clock.now());
    sheet->addRow(plainLabel(texts.purchaseDate, sheet));
    auto* date = new QPushButton(Formatters::date(*chosenDate), sheet);
    date->setObjectName(QStringLiteral("purchaseDateButton"));
    look::setComponent(date, look::Component::field);
    date->setEnabled(!asset);
    sheet->addRow(date);
    const QDate today = m_services.clock.today();
    connect(date, &QPushButton::clicked, sheet, [sheet, date, chosenDate, today] {
        auto* dialog = new QDialog(sheet);
        dialog->setObjectName(QStringLiteral("purchaseDatePicker"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(dialog);
        auto* calendar = new QCalendarWidget(dialog);
        calendar->setMinimumDate(QDate(2000, 1, 1));
        calendar->setMaximumDate(today);
        calendar->setSelectedDate(chosenDate->date());
        layout->addWidget(calendar);
        const auto choose = [dialog, date, chosenDate](QDate day) {
            *chosenDate = QDateTime(day, QTime(0, 0));
            date->setText(Formatters::date(*chosenDate));
            dialog->accept();
        };
        connect(calendar, &QCalendarWidget::clicked, dialog, choose);
        connect(calendar, &QCalendarWidget::activated, dialog, choose);
        dialog->open();
    });

    LTextField* price = sheet->addField(QStringLiteral("priceField"), texts.purchasePrice,
                                        QStringLiteral("payments"));
    price->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    price->setValidator([](const QString& text) -> std::optional<QString> {
        if (const auto blank = LTextField::required(text))
            return blank;
        return figureError(
            text, [](double v) { return v > 0; }, FinanceTexts::current().invalidValue);
    });
    sheet->addRow(plainLabel(texts.depreciationMethod, sheet));
    auto* method = new QComboBox(sheet);
    method->setObjectName(QStringLiteral("methodBox"));
    method->addItem(texts.straightLine, int(DepreciationMethod::straightLine));
    method->addItem(texts.decliningBalance, int(DepreciationMethod::decliningBalance));
    sheet->addRow(method);
    LTextField* life = sheet->addField(QStringLiteral("lifeField"), texts.usefulLifeYears,
                                       QStringLiteral("history"));
    life->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    life->setValidator([](const QString& text) -> std::optional<QString> {
        if (const auto blank = LTextField::required(text))
            return blank;
        const std::optional<qint64> years = parseUserWholeNumber(text);
        if (!years || *years < 1 || *years > 1200)
            return FinanceTexts::current().atLeastOne;
        return std::nullopt;
    });
    LTextField* salvage = sheet->addField(QStringLiteral("salvageField"), texts.salvageValue,
                                          QStringLiteral("payments"));
    salvage->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    LTextField* location = sheet->addField(QStringLiteral("locationField"), texts.location,
                                           QStringLiteral("location"));
    LTextField* notes =
        sheet->addField(QStringLiteral("notesField"), texts.notes, QStringLiteral("document"));

    life->setText(QStringLiteral("5"));
    salvage->setText(QStringLiteral("0"));
    if (asset) {
        name->setText(asset->name);
        nameAr->setText(asset->nameAr.value_or(QString()));
        price->setText(Formatters::amount(asset->purchasePrice, 0).remove(QLatin1Char(',')));
        price->setEnabled(false);
        method->setCurrentIndex(method->findData(int(asset->depreciationMethod)));
        life->setText(QString::number(asset->usefulLifeMonths / 12));
        salvage->setText(Formatters::amount(asset->salvageValue, 0).remove(QLatin1Char(',')));
        location->setText(asset->location.value_or(QString()));
        notes->setText(asset->notes.value_or(QString()));
    }
    const QString shownLife = life->text();
    const QString shownSalvage = salvage->text();

    connect(sheet, &MasterSheet::saveRequested, sheet,
            [this, sheet, asset, name, nameAr, price, method, life, salvage, location, notes,
             chosenDate, shownLife, shownSalvage] {
                const FinanceTexts& texts = FinanceTexts::current();
                bool valid = name->validate();
                // The price of a stored asset cannot change, so it is not checked.
                if (!asset)
                    valid = price->validate() && valid;
                // A stored life the field cannot write in whole years (under
                // a year, or beyond the field's bound) stays as stored while
                // the field is left untouched, so it is not checked then.
                const bool lifeKept = asset && life->text() == shownLife;
                if (!lifeKept)
                    valid = life->validate() && valid;
                // The salvage value: empty is 0; other text must read as a
                // number within the price.
                const QString salvageText = salvage->text().trimmed();
                double salvageValue = 0.0;
                std::optional<QString> salvageRefusal;
                if (!salvageText.isEmpty()) {
                    salvageRefusal = figureError(
                        salvageText, [](double v) { return v >= 0; }, texts.enterValidNumber);
                    if (!salvageRefusal)
                        salvageValue = *parseUserNumber(salvageText);
                }
                const bool salvageKept = asset && salvage->text() == shownSalvage;
                if (salvageKept)
                    salvageValue = asset->salvageValue;
                const double priceValue =
                    asset ? asset->purchasePrice : parseUserNumber(price->text()).value_or(0.0);
                if (!salvageRefusal && salvageValue > priceValue && (!asset || !salvageKept))
                    salvageRefusal = texts.invalidValue;
                salvage->setError(salvageRefusal);
                if (!valid || salvageRefusal)
                    return;
                const qint64 months =
                    lifeKept ? asset->usefulLifeMonths : *parseUserWholeNumber(life->text()) * 12;
                const auto chosenMethod = DepreciationMethod(method->currentData().toInt());
                QCoro::Task<void> write = [&]() -> QCoro::Task<void> {
                    if (asset)
                        return m_services.repository.update(
                            {.id = asset->id,
                             .name = name->text().trimmed(),
                             .nameAr = blankAsNone(nameAr->text()),
                             .depreciationMethod = chosenMethod,
                             .salvageValue = salvageValue,
                             .usefulLifeMonths = months,
                             .location = blankAsNone(location->text()),
                             .notes = blankAsNone(notes->text())});
                    return withoutResult(
                        m_services.repository.create({.name = name->text().trimmed(),
                                                      .nameAr = blankAsNone(nameAr->text()),
                                                      .purchaseDate = *chosenDate,
                                                      .purchasePrice = priceValue,
                                                      .depreciationMethod = chosenMethod,
                                                      .salvageValue = salvageValue,
                                                      .usefulLifeMonths = months,
                                                      .location = blankAsNone(location->text()),
                                                      .notes = blankAsNone(notes->text())}));
                }();
                sheet->setSaving(true);
                bindTask(sheet, runAction(std::move(write)), [sheet](const ActionOutcome& o) {
                    sheet->setSaving(false);
                    if (o.kind == ActionOutcome::Kind::done)
                        sheet->accept();
                    else
                        sheet->showError(o.message);
                });
            });
    sheet->open();
    name->setFocus();
    return sheet;
}
