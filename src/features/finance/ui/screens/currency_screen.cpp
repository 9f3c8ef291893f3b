/*
 * Shows the currencies in three tabs and edits them through sheets. Edits go to the repository and
 * converter or history choices go to CurrencyScreenState; their change signals then call the
 * present methods, which redraw from those two sources. The search text, the state and the
 * repository live outside the screen, so choices outlast it. The tabs have to be built before the
 * first present call, since the present methods write to widgets made there. Pickers are refilled
 * with their signals blocked, which keeps a redraw from being taken for a user's choice.
 */
#include "features/finance/ui/screens/currency_screen.h"

#include "core/data/action_outcome.h"
#include "core/data/figure_bounds.h"
#include "core/l10n/reading_name.h"
#include "core/utils/form_text.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "features/finance/data/currency_repository.h"
#include "features/finance/data/finance_texts.h"
#include "features/finance/providers/currency_form.h"
#include "features/finance/providers/currency_state.h"
#include "features/finance/ui/screens/finance_field_message.h"
#include "shared/app/search_text.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/master_sheet.h"
#include "shared/widgets/screen_title.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A rate as the list writes it: whole rates without decimals, others with
// the digits they have (up to six), so 0.25 does not read as 0.
QString currencyRateText(double rate) {
    // Looks for the fewest places at which the scaled rate is whole. For 0.25 the scaled values
    // are 0.25, 2.5 and 25, so the loop stops at two places. The small tolerance is needed because
    // the multiplication is not exact: 0.07 times 100 comes out slightly above 7.
    for (int places = 0; places < 6; ++places) {
        const double scale = std::pow(10.0, places);
        if (std::abs(std::round(rate * scale) - rate * scale) < 1e-6)
            return Formatters::amount(rate, places);
    }
    // A rate that needs more than five places ends here and is cut to six, so 0.1234567 is written
    // with the digits of 0.123457.
    return Formatters::amount(rate, 6);
}

// Joins the code and the name in the reading language, as in "USD - US Dollar".
QString choiceText(const CurrencyItem& c) {
    return c.code + QStringLiteral(" - ") + readingName(c);
}

// Refills a picker with the choices, keeping `chosen` when it is among them.
void fillPicker(QComboBox* box, const QList<CurrencyItem>& choices,
                const std::optional<QString>& chosen) {
    // Clearing and adding items move the current index, and the slots on that signal write the
    // picked id into the state. Without the blocker a refill would overwrite the very choice it is
    // meant to keep. It holds until the function returns.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const CurrencyItem& c : choices)
        box->addItem(choiceText(c), c.id);
    // Adding the first item to an empty box selects it, so the index is always set here. An id
    // that is no longer among the choices gives -1 from findData, which leaves the picker with
    // nothing selected.
    box->setCurrentIndex(chosen ? box->findData(*chosen) : -1);
}

// With nothing selected the item data would turn into an empty string, which could pass for an id,
// so that case returns none.
std::optional<QString> pickedId(const QComboBox* box) {
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toString();
}

// The currency sheet's inputs, read into and filled from its form's fields.
struct CurrencyInputs {
    // These point at the sheet's fields and are null until addCurrencyInputs sets them. A copy of
    // the struct refers to the same fields, which is why the save handler can hold one by value.
    LTextField* code = nullptr;
    LTextField* name = nullptr;
    LTextField* nameAr = nullptr;
    LTextField* symbol = nullptr;
    LTextField* rate = nullptr;
    LTextField* places = nullptr;

    // Gives the raw text of the fields; reading numbers and refusing values is left to
    // currency_form::check.
    currency_form::Fields typed() const {
        return {.code = code->text(),
                .name = name->text(),
                .nameAr = nameAr->text(),
                .symbol = symbol->text(),
                .rate = rate->text(),
                .places = places->text()};
    }

    void show(const currency_form::Fields& fields) const {
        code->setText(fields.code);
        name->setText(fields.name);
        nameAr->setText(fields.nameAr);
        symbol->setText(fields.symbol);
        rate->setText(fields.rate);
        places->setText(fields.places);
    }

    // Sets the error of each checked field on every attempt, passing none for a field that is now
    // right, so a message from an earlier attempt does not stay. The Arabic name has no check and
    // so no error.
    void showErrors(const currency_form::Check& check) const {
        const FinanceTexts& texts = FinanceTexts::current();
        code->setError(fieldMessage(check.code, texts.twoToFourCharacters));
        name->setError(fieldMessage(check.name));
        symbol->setError(fieldMessage(check.symbol));
        rate->setError(fieldMessage(check.rate, texts.mustBePositive));
        places->setError(fieldMessage(check.places, texts.zeroToFour));
    }
};

// The fields appear in the order they are added here. The object names are fixed strings, apart
// from the translated labels, so a field can be found by name in either language.
CurrencyInputs addCurrencyInputs(MasterSheet* sheet) {
    const FinanceTexts& texts = FinanceTexts::current();
    CurrencyInputs in;
    in.code =
        sheet->addField(QStringLiteral("codeField"), texts.currencyCode, QStringLiteral("tag"));
    in.code->setHint(texts.currencyCodeHint);
    in.name = sheet->addField(QStringLiteral("nameField"), texts.currencyName,
                              QStringLiteral("currency"));
    in.nameAr = sheet->addField(QStringLiteral("nameArField"), texts.arabicName,
                                QStringLiteral("language"));
    in.symbol =
        sheet->addField(QStringLiteral("symbolField"), texts.symbol, QStringLiteral("payments"));
    in.symbol->setHint(texts.symbolHint);
    in.rate =
        sheet->addField(QStringLiteral("rateField"), texts.exchangeRate, QStringLiteral("swap"));
    in.rate->setCaption(texts.againstBase);
    // An input hint shapes the on-screen keyboard but does not stop other characters from a
    // hardware one, so the form still has to check the text.
    in.rate->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    in.places = sheet->addField(QStringLiteral("placesField"), texts.decimalPlaces,
                                QStringLiteral("numbers"));
    in.places->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    return in;
}

} // namespace

// Builds the tabs first, then connects the sources, then draws once. The present methods use the
// pickers, panes and labels without null checks, so none of them may run before the build methods
// have returned.
CurrencyScreen::CurrencyScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("currencyScreen"));
    const FinanceTexts& texts = FinanceTexts::current();
    auto* layout = new QVBoxLayout(this);
    LButton* add = addScreenHeader(layout, this, texts.currency, texts.addCurrency,
                                   QStringLiteral("addCurrencyButton"));
    connect(add, &QPushButton::clicked, this, [this] { openSheet(std::nullopt); });

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("currencyTabs"));
    m_list = new MasterListPane(
        {.emptyIcon = QStringLiteral("currency"), .emptyTitle = texts.noCurrenciesFound},
        &services.search, this);
    m_list->setObjectName(QStringLiteral("currencyList"));
    m_tabs->addTab(m_list, texts.currenciesTab);
    m_tabs->addTab(buildConverter(), texts.converterTab);
    m_tabs->addTab(buildHistory(), texts.historyTab);
    layout->addWidget(m_tabs, 1);

    connect(m_list, &MasterListPane::partClicked, this,
            [this](int row, MasterRowDelegate::Part part) {
                // The row number counts in the filtered list last given to the model, not in the
                // repository's full list, so it is looked up in m_listed.
                const CurrencyItem currency = m_listed.value(row);
                if (part == MasterRowDelegate::Part::remove)
                    return confirmDelete(currency);
                // openRateDialog returns its sheet, and the cast drops it so that the branches of
                // the lambda agree on returning nothing.
                if (part == MasterRowDelegate::Part::edit)
                    return void(openRateDialog(currency));
                openSheet(currency);
            });
    // The search narrows the first tab alone; pickers, history and result do not depend on it.
    connect(&services.search, &SearchText::changed, this, &CurrencyScreen::presentList);
    // A changed currency can alter the list, the choices, the history and the rate used in the
    // conversion, so all four are redrawn. The pickers come before the result because filling them
    // may first choose the two currencies the result is worked out from.
    connect(&services.repository, &CurrencyRepository::changed, this, [this] {
        presentList();
        presentPickers();
        presentHistory();
        presentResult();
    });
    connect(&services.state, &CurrencyScreenState::historyChanged, this,
            &CurrencyScreen::presentHistory);
    // The converter's controls write to the state and leave the drawing to this handler, so a swap
    // made there shows in both pickers and in the result.
    connect(&services.state, &CurrencyScreenState::converterChanged, this, [this] {
        presentPickers();
        presentResult();
    });
    // The signals report later changes only, so the first drawing is done by hand, with the
    // pickers again before the result.
    presentList();
    presentPickers();
    presentHistory();
    presentResult();
}

QWidget* CurrencyScreen::buildConverter() {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    auto* body = new QWidget(page);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_amount = new LTextField(texts.amount, body);
    m_amount->setObjectName(QStringLiteral("converterAmount"));
    m_amount->setPrefixIcon(QStringLiteral("payments"));
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The amount kept from an earlier visit shows in the field it came from.
    if (m_services.state.amount() != 0.0)
        m_amount->setText(decimalText(m_services.state.amount()));
    // Each edit goes straight to the state, with zero standing for text that does not read as a
    // number. The kept amount is filled in before this connection is made.
    connect(m_amount, &LTextField::edited, this, [this](const QString& text) {
        m_services.state.setAmount(parseUserNumberOrZero(text));
    });
    column->addWidget(m_amount);
    column->addWidget(dataLabel(texts.fromCurrency, body, TextRole::caption, look::Tone::muted));
    m_from = new QComboBox(body);
    m_from->setObjectName(QStringLiteral("converterFrom"));
    column->addWidget(m_from);
    auto* swap = new LButton(texts.swapCurrencies, LButtonVariant::outlined, body);
    swap->setObjectName(QStringLiteral("converterSwap"));
    swap->setIconName(QStringLiteral("swap"));
    column->addWidget(swap, 0, Qt::AlignHCenter);
    column->addWidget(dataLabel(texts.toCurrency, body, TextRole::caption, look::Tone::muted));
    m_to = new QComboBox(body);
    m_to->setObjectName(QStringLiteral("converterTo"));
    column->addWidget(m_to);

    m_resultBox = new QWidget(body);
    m_resultBox->setObjectName(QStringLiteral("converterResultBox"));
    // Lets a plain widget paint the background that the style gives its component and hue.
    m_resultBox->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(m_resultBox, look::Component::note);
    look::setHue(m_resultBox, Hue::blue);
    auto* resultColumn = new QVBoxLayout(m_resultBox);
    resultColumn->addWidget(
        dataLabel(texts.result, m_resultBox, TextRole::caption, look::Tone::muted), 0,
        Qt::AlignHCenter);
    m_result = new QLabel(m_resultBox);
    m_result->setObjectName(QStringLiteral("converterResult"));
    // Plain text keeps the label from trying to read an amount or a refusal as rich text.
    m_result->setTextFormat(Qt::PlainText);
    look::setText(m_result, TextRole::figureLarge, look::Tone::primary);
    resultColumn->addWidget(m_result, 0, Qt::AlignHCenter);
    column->addWidget(m_resultBox);

    pageLayout->addWidget(new LCard(body, texts.currencyConverter, false, page));
    pageLayout->addStretch(1);

    // fillPicker blocks the pickers' signals, so these two slots hear a user's pick and not a
    // refill.
    connect(m_from, &QComboBox::currentIndexChanged, this,
            [this] { m_services.state.setFrom(pickedId(m_from)); });
    connect(m_to, &QComboBox::currentIndexChanged, this,
            [this] { m_services.state.setTo(pickedId(m_to)); });
    // The swap changes the state, not the boxes; exchanging the two indexes directly would send
    // two separate changes through the slots above.
    connect(swap, &QPushButton::clicked, this, [this] { m_services.state.swap(); });
    return page;
}

QWidget* CurrencyScreen::buildHistory() {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->addWidget(dataLabel(texts.selectCurrency, page, TextRole::caption, look::Tone::muted));
    m_historyPicker = new QComboBox(page);
    m_historyPicker->setObjectName(QStringLiteral("historyPicker"));
    column->addWidget(m_historyPicker);
    // The null search leaves this pane unconnected to the text that filters the currency list.
    m_history = new MasterListPane(
        {.emptyIcon = QStringLiteral("history"), .emptyTitle = texts.noRateHistory}, nullptr, page);
    m_history->setObjectName(QStringLiteral("historyList"));
    column->addWidget(m_history, 1);
    // Stores the pick in the state, whose historyChanged signal then redraws the rows.
    connect(m_historyPicker, &QComboBox::currentIndexChanged, this,
            [this] { m_services.state.setHistoryId(pickedId(m_historyPicker)); });
    return page;
}

void CurrencyScreen::presentList() {
    const QList<CurrencyItem>& all = m_services.repository.items();
    // Kept as a member because a click arrives as a row number; its order has to match the rows
    // built below.
    m_listed = filterCurrencies(all, m_services.search.text());
    const FinanceTexts& texts = FinanceTexts::current();
    // Rates are against the base currency, written with its code.
    QString baseCode;
    // Goes through all currencies, not the filtered ones, so the base code is still found when the
    // search hides the base currency's own row.
    for (const CurrencyItem& c : all)
        if (c.isBase) {
            baseCode = c.code;
            break;
        }
    QList<MasterRow> rows;
    for (const CurrencyItem& c : m_listed) {
        MasterRow row{.id = c.id,
                      .title = c.code + QStringLiteral("  ") + readingName(c),
                      .icon = QStringLiteral("currency")};
        // The base currency is what the others are measured against, so it shows a chip in place
        // of a rate and can be neither re-rated nor deleted from its row.
        if (c.isBase) {
            row.chip = texts.baseCurrency;
            row.editable = false;
            row.deletable = false;
        } else {
            // Reads like "1 USD = 0.25 KWD", or "1 USD = 0.25" when no currency is marked as base.
            row.subtitle = QStringLiteral("1 ") + c.code + QStringLiteral(" = ") +
                           currencyRateText(c.exchangeRate) +
                           (baseCode.isEmpty() ? QString() : QStringLiteral(" ") + baseCode);
        }
        rows.append(row);
    }
    m_list->model()->setRows(rows);
}

void CurrencyScreen::presentPickers() {
    CurrencyScreenState& state = m_services.state;
    const QList<CurrencyItem> choices = converterChoices(m_services.repository.items());
    // Has to run before the pickers are filled, because it can set the two ids in the state that
    // are read just below.
    chooseFirstCurrencies(state, choices);
    fillPicker(m_from, choices, state.fromId());
    fillPicker(m_to, choices, state.toId());
}

void CurrencyScreen::presentHistory() {
    CurrencyScreenState& state = m_services.state;
    const QList<CurrencyItem> choices = historyChoices(m_services.repository.items());
    // Chooses a currency only while the state has none, so a choice from an earlier visit is kept,
    // and a redraw set off by this very change does not choose again.
    if (!state.historyId() && !choices.isEmpty())
        state.setHistoryId(choices.first().id);
    fillPicker(m_historyPicker, choices, state.historyId());
    // An id that the repository no longer knows gives none here, which leaves the rows empty and
    // lets the pane show its own empty text.
    const std::optional<CurrencyItem> chosen =
        state.historyId() ? m_services.repository.find(*state.historyId()) : std::nullopt;
    QList<MasterRow> rows;
    if (chosen) {
        const FinanceTexts& texts = FinanceTexts::current();
        // Walks back from the last entry, the one marked as current, so three entries appear as 2,
        // 1, 0. The index is signed: an empty history starts at -1 and adds no row, where an
        // unsigned index would wrap round.
        for (qsizetype i = chosen->history.size() - 1; i >= 0; --i) {
            const ExchangeRateEntry& entry = chosen->history.at(i);
            // The id is the entry's place in this one history, so it tells rows apart within a
            // currency but not between currencies.
            MasterRow row{.id = QString::number(i),
                          .title = Formatters::amount(entry.rate, 2),
                          .subtitle = Formatters::date(entry.date),
                          .icon = QStringLiteral("swap"),
                          .editable = false,
                          .deletable = false};
            if (i == chosen->history.size() - 1)
                row.chip = texts.currentRate;
            rows.append(row);
        }
    }
    m_history->model()->setRows(rows);
}

void CurrencyScreen::presentResult() {
    const double amount = m_services.state.amount();
    const double converted = convertedAmount(m_services.repository, m_services.state);
    // An amount, a rate or a result beyond the money bound shows as out of
    // range, never as digits of a number too large to hold.
    const FinanceTexts& texts = FinanceTexts::current();
    // The amount is checked before the result, so when the typed figure itself is too large the
    // message names the amount and not the result that follows from it.
    QString refusal = figure_bounds::refusalOf(amount, money::largestAmount,
                                               figure_bounds::Sign::any, texts.amount);
    if (refusal.isEmpty())
        refusal = figure_bounds::refusalOf(converted, money::largestAmount,
                                           figure_bounds::Sign::any, texts.result);
    // A refusal is shown even when there is no positive result; otherwise a result of zero or less
    // hides the whole box.
    m_resultBox->setVisible(!refusal.isEmpty() || converted > 0);
    m_result->setText(refusal.isEmpty() ? Formatters::amount(converted, 2) : refusal);
}

MasterSheet* CurrencyScreen::openSheet(const std::optional<CurrencyItem>& currency) {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* sheet = new MasterSheet(currency ? texts.editCurrency : texts.addNewCurrency, this);
    sheet->setObjectName(QStringLiteral("currencySheet"));
    const CurrencyInputs inputs = addCurrencyInputs(sheet);
    // Kept beside the sheet so that the check can compare the typed text with what was first shown
    // and tell an untouched field from a changed one.
    const currency_form::Fields opened = currency_form::shown(currency);
    inputs.show(opened);
    // The code of a stored currency is fixed, and the repository's update takes none. The base
    // currency's rate is locked as well, since other rates are stated against it.
    if (currency) {
        inputs.code->setEnabled(false);
        inputs.rate->setEnabled(!currency->isBase);
    }
    CurrencyRepository& repository = m_services.repository;
    // The handler runs after this method has returned, so it copies the currency, the opening
    // fields and the input pointers. The sheet is its context object, so it cannot run once the
    // sheet is gone.
    connect(sheet, &MasterSheet::saveRequested, sheet,
            [sheet, currency, opened, inputs, &repository] {
                const currency_form::Check check =
                    currency_form::check(currency, opened, inputs.typed());
                inputs.showErrors(check);
                // Without a record at least one field was refused, so the sheet stays open with
                // its messages.
                if (!check.record)
                    return;
                const currency_form::Record& r = *check.record;
                // A new currency needs its rate, and the dereference relies on the check giving
                // one in the record. The added item is dropped, because runSave needs just the
                // outcome.
                if (!currency)
                    return sheet->runSave(withoutResult(
                        repository.add(r.code, r.name, r.nameAr, r.symbol, *r.rate, r.places)));
                repository.update(currency->id, r.name, r.nameAr, r.symbol, r.places);
                // For an edit an empty rate means there is no new rate to write, so updateRate is
                // skipped and the stored one stays.
                if (r.rate)
                    repository.updateRate(currency->id, *r.rate);
                sheet->accept();
            });
    // open returns at once, so the caller gets the sheet while it is showing. The focus goes to
    // the name for a stored currency, because its disabled code field cannot take it.
    sheet->open();
    (currency ? inputs.name : inputs.code)->setFocus();
    return sheet;
}

MasterSheet* CurrencyScreen::openRateDialog(const CurrencyItem& currency) {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* sheet = new MasterSheet(texts.updateRateTitle(currency.code), this);
    sheet->setObjectName(QStringLiteral("rateDialog"));
    LTextField* rate =
        sheet->addField(QStringLiteral("newRateField"), texts.newRate, QStringLiteral("swap"));
    rate->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    rate->setText(QString::number(currency.exchangeRate, 'f', 2));
    // A blank field gets the shared required message before any number is read. After that the
    // rate has to be above 0 and at most money::largestAmount, with the bound itself accepted.
    rate->setValidator([](const QString& text) -> std::optional<QString> {
        if (const auto blank = LTextField::required(text))
            return blank;
        const std::optional<double> value = parseUserNumber(text);
        if (!value || *value <= 0 || *value > money::largestAmount)
            return FinanceTexts::current().invalid;
        return std::nullopt;
    });
    auto* cancel = new LButton(texts.cancel, LButtonVariant::text, sheet);
    cancel->setObjectName(QStringLiteral("rateCancelButton"));
    sheet->addRow(cancel);
    connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    // The save handler runs later, when the referenced currency may be gone, so it keeps a copy of
    // the id.
    const QString id = currency.id;
    connect(sheet, &MasterSheet::saveRequested, sheet, [this, sheet, rate, id] {
        // This check also guards the dereference below: once the validator has passed, the text is
        // known to read as a number.
        if (!rate->validate())
            return;
        m_services.repository.updateRate(id, *parseUserNumber(rate->text()));
        sheet->accept();
    });
    sheet->open();
    rate->setFocus();
    return sheet;
}

void CurrencyScreen::confirmDelete(const CurrencyItem& currency) {
    const FinanceTexts& texts = FinanceTexts::current();
    // Checked here as well as in the row, since this method is public and can be called without a
    // click on a row.
    if (currency.isBase)
        return;
    const QString id = currency.id;
    // The removal is passed along as a callback that holds a copy of the id, and the repository's
    // changed signal then refreshes the tabs.
    list_runner::change(
        this, {.title = texts.deleteTitle, .question = texts.deleteCurrencyQuestion(currency.code)},
        [this, id] { m_services.repository.remove(id); });
}
