/*
 * Shows the partner register and keeps it in step with its repository. The constructor builds the
 * summary card and the list pane, then present() fills both; it runs again on the changed signals
 * of the repository and the search. A row click opens a menu whose entries call openSheet(),
 * toggle the status or go through confirmDelete(). The sheet passes its inputs to partner_form,
 * and a record reaches the repository only when that check yields one. Nothing here edits the list
 * directly: a change shows up when the repository's signal triggers present().
 */
#include "features/finance/ui/screens/partners_screen.h"

#include "core/l10n/reading_name.h"
#include "core/utils/formatters.h"
#include "features/finance/data/finance_texts.h"
#include "features/finance/providers/partner_form.h"
#include "features/finance/ui/screens/finance_field_message.h"
#include "features/finance/ui/screens/sheet_date_row.h"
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

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A stat of the summary: its caption above its figure.
QLabel* addStat(QHBoxLayout* row, QWidget* parent, const QString& caption,
                const QString& objectName) {
    auto* column = new QVBoxLayout;
    column->addWidget(dataLabel(caption, parent, TextRole::caption, look::Tone::muted));
    // The figure starts out empty and the label is returned so that present() can fill it.
    QLabel* value = plainDataLabel(QString(), parent, objectName);
    look::setTextRole(value, TextRole::figure);
    column->addWidget(value);
    row->addLayout(column, 1);
    return value;
}

// The partner sheet's inputs, read into and filled from its form's fields.
struct PartnerInputs {
    // The struct is copied into the save handler, so these are plain pointers to widgets held
    // elsewhere, valid while the sheet lives.
    LTextField* name = nullptr;
    LTextField* nameAr = nullptr;
    LTextField* capital = nullptr;
    LTextField* share = nullptr;
    // The date shown, and whether one was picked since the sheet opened.
    std::shared_ptr<QDateTime> joinDate;
    // Shared rather than a plain bool because the date row's callback sets it while typed() reads
    // it later, each through its own copy of the pointer.
    std::shared_ptr<bool> datePicked;
    QPushButton* dateButton = nullptr;
    LTextField* phone = nullptr;
    LTextField* email = nullptr;
    LTextField* notes = nullptr;

    // Takes the texts as typed, without parsing or trimming. The date comes from the shared value
    // and not from the button's caption, which is only its formatted form.
    partner_form::Fields typed() const {
        return {.name = name->text(),
                .nameAr = nameAr->text(),
                .capital = capital->text(),
                .share = share->text(),
                .joinDate = *joinDate,
                .datePicked = *datePicked,
                .phone = phone->text(),
                .email = email->text(),
                .notes = notes->text()};
    }

    // Const because only the pointed-to widgets and values change. The date is written through the
    // shared pointer, so the date row's picker starts from it as well.
    void show(const partner_form::Fields& fields) const {
        name->setText(fields.name);
        nameAr->setText(fields.nameAr);
        capital->setText(fields.capital);
        share->setText(fields.share);
        *joinDate = fields.joinDate;
        *datePicked = fields.datePicked;
        // The date row renews its caption only when a day is chosen, so a date set from here needs
        // its caption set too.
        dateButton->setText(Formatters::date(fields.joinDate));
        phone->setText(fields.phone);
        email->setText(fields.email);
        notes->setText(fields.notes);
    }

    // Sets all three fields on each attempt, so a message left by an earlier save is replaced. The
    // other inputs have no message here.
    void showErrors(const partner_form::Check& check) const {
        const FinanceTexts& texts = FinanceTexts::current();
        name->setError(fieldMessage(check.name));
        capital->setError(fieldMessage(check.capital, texts.invalidValue));
        share->setError(fieldMessage(check.share, texts.shareRange));
    }
};

// Builds the inputs without content: the date is still a null QDateTime, and show() has to run
// before the sheet is presented.
PartnerInputs addPartnerInputs(MasterSheet* sheet) {
    const FinanceTexts& texts = FinanceTexts::current();
    PartnerInputs in;
    in.name =
        sheet->addField(QStringLiteral("nameField"), texts.partnerName, QStringLiteral("person"));
    in.nameAr = sheet->addField(QStringLiteral("nameArField"), texts.arabicName,
                                QStringLiteral("language"));
    in.capital = sheet->addField(QStringLiteral("capitalField"), texts.contributionAmount,
                                 QStringLiteral("payments"));
    // The hint steers on-screen keyboards and rejects nothing by itself, so other characters can
    // still arrive; judging the text is left to partner_form::check().
    in.capital->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    in.share = sheet->addField(QStringLiteral("shareField"), texts.contributionPercent,
                               QStringLiteral("percent"));
    in.share->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    in.joinDate = std::make_shared<QDateTime>();
    in.datePicked = std::make_shared<bool>(false);
    // The row gets the same date pointer that typed() reads, and its callback captures the flag's
    // pointer by value. The latest day is fixed when the sheet is built, so a sheet kept open past
    // midnight still ends at the earlier day.
    in.dateButton = addDateRow(sheet, {.label = texts.joinDate,
                                       .buttonName = QStringLiteral("joinDateButton"),
                                       .pickerName = QStringLiteral("joinDatePicker"),
                                       .date = in.joinDate,
                                       .latest = QDate::currentDate(),
                                       .chosen = [picked = in.datePicked] { *picked = true; }});
    in.phone = sheet->addField(QStringLiteral("phoneField"), texts.phone, QStringLiteral("phone"));
    in.email = sheet->addField(QStringLiteral("emailField"), texts.email, QStringLiteral("email"));
    in.notes =
        sheet->addField(QStringLiteral("notesField"), texts.notes, QStringLiteral("document"));
    return in;
}

} // namespace

PartnersScreen::PartnersScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("partnersScreen"));
    const FinanceTexts& texts = FinanceTexts::current();
    auto* layout = new QVBoxLayout(this);
    LButton* add = addScreenHeader(layout, this, texts.partners, texts.addPartner,
                                   QStringLiteral("addPartnerButton"));
    connect(add, &QPushButton::clicked, this, [this] { openSheet(std::nullopt); });

    m_summary = new QWidget(this);
    m_summary->setObjectName(QStringLiteral("partnerSummary"));
    // Lets a plain QWidget paint a background that comes from a style sheet.
    m_summary->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(m_summary, look::Component::card);
    auto* card = new QVBoxLayout(m_summary);
    auto* stats = new QHBoxLayout;
    m_capital = addStat(stats, m_summary, texts.totalCapital, QStringLiteral("partnerCapital"));
    m_count = addStat(stats, m_summary, texts.partnersCount, QStringLiteral("partnerCount"));
    m_percent = addStat(stats, m_summary, texts.totalPercent, QStringLiteral("partnerPercent"));
    card->addLayout(stats);
    auto* warning = plainDataLabel(texts.sharesWarning, m_summary);
    warning->setObjectName(QStringLiteral("sharesWarning"));
    warning->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(warning, look::Component::note);
    look::setHue(warning, Hue::amber);
    m_warning = warning;
    card->addWidget(m_warning);
    layout->addWidget(m_summary);

    // Services holds references, so &services.search is the address of the caller's object and not
    // of this by-value parameter. That object has to outlive the pane.
    m_pane = new MasterListPane({.emptyIcon = QStringLiteral("people"),
                                 .emptyTitle = texts.noPartnersFound,
                                 .emptyAction = texts.addPartner,
                                 .onEmptyAction = [this] { openSheet(std::nullopt); }},
                                &services.search, this);
    m_pane->setObjectName(QStringLiteral("partnerList"));
    layout->addWidget(m_pane, 1);
    // The row number is an index into m_listed, which present() fills in the same order as the
    // pane's rows. The range test drops a number that has no partner behind it.
    connect(m_pane, &MasterListPane::partClicked, this, [this](int row) {
        if (row >= 0 && row < m_listed.size())
            actionsFor(m_listed.at(row))->popup(QCursor::pos());
    });
    connect(&services.repository, &PartnerRepository::changed, this, &PartnersScreen::present);
    connect(&services.search, &SearchText::changed, this, &PartnersScreen::present);
    // Comes last because present() writes to the labels, the warning and the pane, which must all
    // exist by then.
    present();
}

void PartnersScreen::present() {
    const FinanceTexts& texts = FinanceTexts::current();
    const QList<Partner>& all = m_services.repository.items();
    // Summed over all partners and not the filtered ones, so typing a search leaves the figures
    // alone.
    const PartnerSummary summary = summarize(all);
    m_summary->setVisible(summary.totalPartners > 0);
    m_capital->setText(Formatters::amount(summary.totalCapital, 0));
    m_count->setText(QString::number(summary.activePartners));
    // Rounded for display only: a total of 87.46 reads 87.5%, while the comparison below uses the
    // unrounded number.
    m_percent->setText(QString::number(summary.totalPercentage, 'f', 1) + QStringLiteral("%"));
    // Highlighted whenever the active shares are not exactly 100 %.
    if (summary.totalPercentage != 100.0)
        look::setHue(m_percent, Hue::amber);
    else
        look::clearHue(m_percent);
    m_warning->setVisible(summary.sharesOff());

    // Kept as a member because the pane reports clicks by row number; it must be replaced together
    // with the rows, or a click would open another partner's menu.
    m_listed = filterPartners(all, m_services.search.text());
    QList<MasterRow> rows;
    for (const Partner& p : m_listed) {
        const QString subtitle = Formatters::amount(p.capital, 0) + QStringLiteral(" · ") +
                                 QString::number(p.percentage, 'f', 1) + QStringLiteral("% · ") +
                                 texts.joined + QStringLiteral(": ") + Formatters::date(p.joinDate);
        // An active partner gets an empty chip, so only the inactive ones are marked. The row's
        // own edit and delete are switched off, as actionsFor() offers both.
        rows.append({.id = p.id,
                     .title = readingName(p),
                     .subtitle = subtitle,
                     .chip = p.status == PartnerStatus::active ? QString() : texts.inactive,
                     .icon = QStringLiteral("person"),
                     .editable = false,
                     .deletable = false});
    }
    m_pane->model()->setRows(rows);
}

// The entries capture copies of the partner or its id, since present() may replace m_listed while
// the menu is open and a reference into it would dangle.
QMenu* PartnersScreen::actionsFor(const Partner& partner) {
    const FinanceTexts& texts = FinanceTexts::current();
    const QString id = partner.id;
    return rowMenu(this, QStringLiteral("partnerActions"),
                   {{texts.edit, QStringLiteral("edit"), [this, partner] { openSheet(partner); }},
                    {partner.status == PartnerStatus::active ? texts.deactivate : texts.activate,
                     QStringLiteral("toggle"),
                     [this, id] {
                         // Passes no title or question, unlike confirmDelete(), which supplies
                         // both.
                         list_runner::change(
                             this, {}, [this, id] { m_services.repository.toggleStatus(id); });
                     }},
                    {texts.deleteTitle, QStringLiteral("delete"),
                     [this, partner] { confirmDelete(partner); }}});
}

void PartnersScreen::confirmDelete(const Partner& partner) {
    const FinanceTexts& texts = FinanceTexts::current();
    const QString id = partner.id;
    list_runner::change(this, {.title = texts.deleteTitle, .question = texts.deletePartnerQuestion},
                        [this, id] { m_services.repository.remove(id); });
}

// Without a partner the sheet adds, with one it edits. The sheet is returned already opened, and
// the outcome arrives later through saveRequested.
MasterSheet* PartnersScreen::openSheet(const std::optional<Partner>& partner) {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* sheet = new MasterSheet(partner ? texts.editPartner : texts.addNewPartner, this);
    sheet->setObjectName(QStringLiteral("partnerSheet"));
    // Taken once at opening: the same values fill the inputs and go to each later check beside
    // what was typed.
    const partner_form::Fields opened = partner_form::shown(partner, QDateTime::currentDateTime());
    const PartnerInputs inputs = addPartnerInputs(sheet);
    inputs.show(opened);
    PartnerRepository& repository = m_services.repository;
    // The handler owns copies of the partner, the opening values and the inputs, because this
    // function has returned by the time it runs. The repository is captured by reference and must
    // outlive the sheet.
    connect(
        sheet, &MasterSheet::saveRequested, sheet, [sheet, partner, opened, inputs, &repository] {
            const partner_form::Check check = partner_form::check(partner, opened, inputs.typed());
            inputs.showErrors(check);
            // Without a record the sheet stays open with the typed text and the messages in place.
            if (!check.record)
                return;
            if (partner)
                repository.update(partner->id, *check.record);
            else
                repository.add(*check.record);
            sheet->accept();
        });
    sheet->open();
    inputs.name->setFocus();
    return sheet;
}
