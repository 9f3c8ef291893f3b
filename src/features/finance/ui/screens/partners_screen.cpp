#include "features/finance/ui/screens/partners_screen.h"

#include "core/l10n/reading_name.h"
#include "core/utils/form_text.h"
#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "core/utils/number_parser.h"
#include "features/finance/data/finance_texts.h"
#include "shared/app/search_text.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/list_runner.h"
#include "shared/widgets/master_list_model.h"
#include "shared/widgets/master_list_pane.h"
#include "shared/widgets/master_sheet.h"
#include "shared/widgets/screen_title.h"

#include <QCalendarWidget>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* partnerLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A stat of the summary: its caption above its figure.
QLabel* addStat(QHBoxLayout* row, QWidget* parent, const QString& caption,
                const QString& objectName) {
    auto* column = new QVBoxLayout;
    QLabel* name = partnerLabel(caption, parent);
    look::setText(name, TextRole::caption, look::Tone::muted);
    column->addWidget(name);
    QLabel* value = partnerLabel(QString(), parent);
    value->setObjectName(objectName);
    look::setTextRole(value, TextRole::figure);
    column->addWidget(value);
    row->addLayout(column, 1);
    return value;
}

std::optional<QString> positiveFigure(const QString& text, double most, const QString& refusal) {
    if (const auto blank = LTextField::required(text))
        return blank;
    const std::optional<double> value = parseUserNumber(text);
    if (!value || *value <= 0 || *value > most)
        return refusal;
    return std::nullopt;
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
    m_summary->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(m_summary, look::Component::card);
    auto* card = new QVBoxLayout(m_summary);
    auto* stats = new QHBoxLayout;
    m_capital = addStat(stats, m_summary, texts.totalCapital, QStringLiteral("partnerCapital"));
    m_count = addStat(stats, m_summary, texts.partnersCount, QStringLiteral("partnerCount"));
    m_percent = addStat(stats, m_summary, texts.totalPercent, QStringLiteral("partnerPercent"));
    card->addLayout(stats);
    auto* warning = partnerLabel(texts.sharesWarning, m_summary);
    warning->setObjectName(QStringLiteral("sharesWarning"));
    warning->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(warning, look::Component::note);
    look::setHue(warning, Hue::amber);
    m_warning = warning;
    card->addWidget(m_warning);
    layout->addWidget(m_summary);

    m_pane = new MasterListPane({.emptyIcon = QStringLiteral("people"),
                                 .emptyTitle = texts.noPartnersFound,
                                 .emptyAction = texts.addPartner,
                                 .onEmptyAction = [this] { openSheet(std::nullopt); }},
                                &services.search, this);
    m_pane->setObjectName(QStringLiteral("partnerList"));
    layout->addWidget(m_pane, 1);
    connect(m_pane, &MasterListPane::partClicked, this, [this](int row) {
        if (row >= 0 && row < m_listed.size())
            actionsFor(m_listed.at(row))->popup(QCursor::pos());
    });
    connect(&services.repository, &PartnerRepository::changed, this, &PartnersScreen::present);
    connect(&services.search, &SearchText::changed, this, &PartnersScreen::present);
    present();
}

void PartnersScreen::present() {
    const FinanceTexts& texts = FinanceTexts::current();
    const QList<Partner>& all = m_services.repository.items();
    const PartnerSummary summary = summarize(all);
    m_summary->setVisible(summary.totalPartners > 0);
    m_capital->setText(Formatters::amount(summary.totalCapital, 0));
    m_count->setText(QString::number(summary.activePartners));
    m_percent->setText(QString::number(summary.totalPercentage, 'f', 1) + QStringLiteral("%"));
    // Highlighted whenever the active shares are not exactly 100 %.
    if (summary.totalPercentage != 100.0)
        look::setHue(m_percent, Hue::amber);
    else
        look::clearHue(m_percent);
    m_warning->setVisible(summary.sharesOff());

    m_listed = filterPartners(all, m_services.search.text());
    QList<MasterRow> rows;
    for (const Partner& p : m_listed) {
        const QString subtitle = Formatters::amount(p.capital, 0) + QStringLiteral(" · ") +
                                 QString::number(p.percentage, 'f', 1) + QStringLiteral("% · ") +
                                 texts.joined + QStringLiteral(": ") + Formatters::date(p.joinDate);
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

QMenu* PartnersScreen::actionsFor(const Partner& partner) {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("partnerActions"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(texts.edit);
    edit->setObjectName(QStringLiteral("edit"));
    connect(edit, &QAction::triggered, this, [this, partner] { openSheet(partner); });
    QAction* toggle = menu->addAction(partner.status == PartnerStatus::active ? texts.deactivate
                                                                              : texts.activate);
    toggle->setObjectName(QStringLiteral("toggle"));
    const QString id = partner.id;
    connect(toggle, &QAction::triggered, this, [this, id] {
        list_runner::change(this, {}, [this, id] { m_services.repository.toggleStatus(id); });
    });
    QAction* remove = menu->addAction(texts.deleteTitle);
    remove->setObjectName(QStringLiteral("delete"));
    connect(remove, &QAction::triggered, this, [this, partner] { confirmDelete(partner); });
    return menu;
}

void PartnersScreen::confirmDelete(const Partner& partner) {
    const FinanceTexts& texts = FinanceTexts::current();
    const QString id = partner.id;
    list_runner::change(this, {.title = texts.deleteTitle, .question = texts.deletePartnerQuestion},
                        [this, id] { m_services.repository.remove(id); });
}

MasterSheet* PartnersScreen::openSheet(const std::optional<Partner>& partner) {
    const FinanceTexts& texts = FinanceTexts::current();
    auto* sheet = new MasterSheet(partner ? texts.editPartner : texts.addNewPartner, this);
    sheet->setObjectName(QStringLiteral("partnerSheet"));
    LTextField* name =
        sheet->addField(QStringLiteral("nameField"), texts.partnerName, QStringLiteral("person"));
    name->setValidator(LTextField::required);
    LTextField* nameAr = sheet->addField(QStringLiteral("nameArField"), texts.arabicName,
                                         QStringLiteral("language"));
    LTextField* capital = sheet->addField(QStringLiteral("capitalField"), texts.contributionAmount,
                                          QStringLiteral("payments"));
    capital->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    capital->setValidator([](const QString& text) {
        return positiveFigure(text, money::largestAmount, FinanceTexts::current().invalidValue);
    });
    LTextField* share = sheet->addField(QStringLiteral("shareField"), texts.contributionPercent,
                                        QStringLiteral("percent"));
    share->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    share->setValidator([](const QString& text) {
        return positiveFigure(text, 100, FinanceTexts::current().shareRange);
    });
    auto joinDate =
        std::make_shared<QDateTime>(partner ? partner->joinDate : QDateTime::currentDateTime());
    const bool dateKept = partner.has_value();
    sheet->addRow(partnerLabel(texts.joinDate, sheet));
    auto* date = new QPushButton(Formatters::date(*joinDate), sheet);
    date->setObjectName(QStringLiteral("joinDateButton"));
    look::setComponent(date, look::Component::field);
    sheet->addRow(date);
    auto datePicked = std::make_shared<bool>(false);
    connect(date, &QPushButton::clicked, sheet, [sheet, date, joinDate, datePicked] {
        auto* dialog = new QDialog(sheet);
        dialog->setObjectName(QStringLiteral("joinDatePicker"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(dialog);
        auto* calendar = new QCalendarWidget(dialog);
        calendar->setMinimumDate(QDate(2000, 1, 1));
        calendar->setMaximumDate(QDate::currentDate());
        calendar->setSelectedDate(joinDate->date());
        layout->addWidget(calendar);
        const auto choose = [dialog, date, joinDate, datePicked](QDate day) {
            *joinDate = QDateTime(day, QTime(0, 0));
            *datePicked = true;
            date->setText(Formatters::date(*joinDate));
            dialog->accept();
        };
        connect(calendar, &QCalendarWidget::clicked, dialog, choose);
        connect(calendar, &QCalendarWidget::activated, dialog, choose);
        dialog->open();
    });
    LTextField* phone =
        sheet->addField(QStringLiteral("phoneField"), texts.phone, QStringLiteral("phone"));
    LTextField* email =
        sheet->addField(QStringLiteral("emailField"), texts.email, QStringLiteral("email"));
    LTextField* notes =
        sheet->addField(QStringLiteral("notesField"), texts.notes, QStringLiteral("document"));
    if (partner) {
        name->setText(partner->name);
        nameAr->setText(partner->nameAr.value_or(QString()));
        capital->setText(Formatters::amount(partner->capital, 0).remove(QLatin1Char(',')));
        share->setText(QString::number(partner->percentage, 'f', 1));
        phone->setText(partner->phone.value_or(QString()));
        email->setText(partner->email.value_or(QString()));
        notes->setText(partner->notes.value_or(QString()));
    }
    const QString shownCapital = capital->text();
    const QString shownShare = share->text();
    connect(sheet, &MasterSheet::saveRequested, sheet,
            [this, sheet, partner, name, nameAr, capital, share, joinDate, dateKept, datePicked,
             phone, email, notes, shownCapital, shownShare] {
                bool valid = name->validate();
                // A figure left as shown keeps the stored one (1,234.56 shows as 1235).
                const bool capitalKept = partner && capital->text() == shownCapital;
                const bool shareKept = partner && share->text() == shownShare;
                if (!capitalKept)
                    valid = capital->validate() && valid;
                if (!shareKept)
                    valid = share->validate() && valid;
                if (!valid)
                    return;
                const PartnerInput input{
                    .name = name->text().trimmed(),
                    .nameAr = blankAsNone(nameAr->text()),
                    .capital = capitalKept ? partner->capital : *parseUserNumber(capital->text()),
                    .percentage = shareKept ? partner->percentage : *parseUserNumber(share->text()),
                    .joinDate = dateKept && !*datePicked ? std::nullopt : std::optional(*joinDate),
                    .phone = blankAsNone(phone->text()),
                    .email = blankAsNone(email->text()),
                    .notes = blankAsNone(notes->text())};
                if (partner)
                    m_services.repository.update(partner->id, input);
                else
                    m_services.repository.add(input);
                sheet->accept();
            });
    sheet->open();
    name->setFocus();
    return sheet;
}
