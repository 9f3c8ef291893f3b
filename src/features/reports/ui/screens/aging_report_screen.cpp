/*
 * Shows what is outstanding per contact, split into columns by age, for either receivables or
 * payables. Two segment buttons choose the type through the services, whose setter stores it and
 * starts a recompute; the figures' change signal then leads back to render(), which updates the
 * segments, the summary card and the table. There is no period to pick, so the figures are the
 * only signal the screen listens to. The type is read through a callback each time, since the
 * feature and not the screen keeps it.
 */
#include "features/reports/ui/screens/aging_report_screen.h"

#include "core/utils/formatters.h"
#include "features/reports/ui/report_texts.h"
#include "features/reports/ui/widgets/report_frame.h"
#include "features/reports/ui/widgets/report_table.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/scroll_column.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An amount of an age column: "-" when the bucket holds nothing, else two
// decimals; a credit is shown as its negative amount in the report's own
// colour, an amount owed red when `danger` (over 90 days), amber above
// `warnAbove` when one is given. The cells of a row add up to its total.
ReportCell amountCell(double amount, bool danger = false,
                      std::optional<double> warnAbove = std::nullopt) {
    // Only an exact zero becomes a dash; a tiny remainder is still formatted as an amount.
    if (amount == 0)
        return {QStringLiteral("-"), true};
    std::optional<Hue> hue;
    // Tested first so that a credit stays uncoloured even in the column marked as danger. With
    // danger set, -20 has no hue and 20 is red; with warnAbove at 0, 35 is amber.
    if (amount < 0)
        hue = std::nullopt;
    else if (danger)
        hue = Hue::red;
    else if (warnAbove && amount > *warnAbove)
        hue = Hue::amber;
    return {Formatters::amount(amount), true, false, hue};
}

} // namespace

AgingReportScreen::AgingReportScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services)) {
    setObjectName(QStringLiteral("agingReportScreen"));
    const ReportTexts& texts = ReportTexts::current();
    auto* layout = new QVBoxLayout(this);
    // The content is built before the frame, so render() finds its labels and table.
    m_frame = new ReportFrame(
        texts.agingReport, buildContent(), QStringLiteral("check-circle"), texts.noDataAvailable,
        [this] { m_services.figures.recompute(true); }, this);
    LButton* refresh = m_frame->addAction(QStringLiteral("refresh"), texts.refreshData,
                                          QStringLiteral("refreshReport"));
    connect(refresh, &QPushButton::clicked, this, [this] { m_services.figures.recompute(true); });
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // A button group is exclusive by default: checking one segment unchecks the other, and
    // clicking the checked one does not uncheck it.
    auto* group = new QButtonGroup(this);
    const auto segment = [&](const QString& label, const QString& icon, const QString& name,
                             AgingType type) {
        auto* button = new QPushButton(label, this);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        look::setComponent(button, look::Component::segment);
        look::setIcon(button, icon, look::Tone::normal);
        group->addButton(button);
        segments->addWidget(button, 1);
        // clicked fires for the user's clicks and not for setChecked(), so the update of the
        // segments in render() does not come back here. It does fire on the segment already
        // chosen, and the test then spares a needless recompute.
        connect(button, &QPushButton::clicked, this, [this, type] {
            if (m_services.type() != type)
                m_services.setType(type);
        });
        return button;
    };
    m_receivables = segment(texts.receivables, QStringLiteral("arrow-down"),
                            QStringLiteral("receivablesSegment"), AgingType::receivables);
    m_payables = segment(texts.payables, QStringLiteral("arrow-up"),
                         QStringLiteral("payablesSegment"), AgingType::payables);
    // The segments go into the frame's column and not into the scrolled content.
    m_frame->column()->addLayout(segments);
    layout->addWidget(m_frame);
    connect(&m_services.figures, &ReportFiguresBase::changed, this, &AgingReportScreen::render);
    // Shows the kept figures and the chosen segment first; ensure() comes after the connection, so
    // a change it causes is drawn.
    render();
    m_services.figures.ensure();
}

QWidget* AgingReportScreen::buildContent() {
    const ReportTexts& texts = ReportTexts::current();
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    addScrollColumn(layout, content, QStringLiteral("agingBody"), [&](QVBoxLayout* column) {
        auto* card = new QWidget(column->parentWidget());
        card->setObjectName(QStringLiteral("grandTotalCard"));
        look::setComponent(card, look::Component::card);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 14, 16, 14);
        // The icon, the figures and the count caption are left blank because they depend on the
        // data and its type.
        m_totalIcon = new QLabel(card);
        m_totalIcon->setFixedSize(44, 44);
        m_totalIcon->setAlignment(Qt::AlignCenter);
        look::setComponent(m_totalIcon, look::Component::iconBadge);
        row->addWidget(m_totalIcon);
        auto* middle = new QVBoxLayout;
        auto* caption = new QLabel(texts.totalOutstanding, card);
        look::setText(caption, TextRole::caption, look::Tone::muted);
        m_grandTotal = dataLabel(QString(), card, TextRole::figureLarge);
        m_grandTotal->setObjectName(QStringLiteral("grandTotal"));
        middle->addWidget(caption);
        middle->addWidget(m_grandTotal);
        row->addLayout(middle, 1);
        auto* end = new QVBoxLayout;
        m_count = dataLabel(QString(), card, TextRole::figureLarge);
        m_count->setObjectName(QStringLiteral("contactCount"));
        m_count->setAlignment(Qt::AlignCenter);
        m_countCaption = new QLabel(card);
        m_countCaption->setAlignment(Qt::AlignCenter);
        look::setText(m_countCaption, TextRole::caption, look::Tone::muted);
        end->addWidget(m_count);
        end->addWidget(m_countCaption);
        row->addLayout(end);
        column->addWidget(card);
        // render() fills the rows in this order: name, the four age columns, then the total.
        m_table = new ReportTable({texts.name, texts.currentBucket, texts.days31To60,
                                   texts.days61To90, texts.days90Plus, texts.total},
                                  column->parentWidget());
        m_table->setObjectName(QStringLiteral("agingTable"));
        // The name takes the width the figures leave: whole where there is
        // room, cut by the view only where there is none.
        m_table->setStretchColumn(0);
        column->addWidget(m_table);
    });
    return content;
}

void AgingReportScreen::render() {
    const ReportTexts& texts = ReportTexts::current();
    // The segments follow the chosen type, while the card below follows the type stored in the
    // data. The two can differ while kept figures are of the other type, and the card then still
    // names what its figures are about.
    const AgingType type = m_services.type();
    m_receivables->setChecked(type == AgingType::receivables);
    m_payables->setChecked(type == AgingType::payables);
    const auto& data = m_services.figures.data();
    if (data) {
        const bool receivables = data->type == AgingType::receivables;
        look::setIconPixmap(m_totalIcon,
                            receivables ? QStringLiteral("wallet") : QStringLiteral("receipt"),
                            look::Tone::primary, 24);
        m_grandTotal->setText(Formatters::amount(data->grandTotal));
        // One entry is one table row, so this counts the contacts listed.
        m_count->setText(QString::number(data->entries.size()));
        m_countCaption->setText(receivables ? texts.customers : texts.suppliers);
        m_table->clearRows();
        for (const AgingEntry& entry : data->entries) {
            // The current column gets no warning hue. The two middle ones pass 0.0, so any amount
            // owed there is amber, and the last one is red.
            m_table->addRow({{entry.contactName},
                             amountCell(entry.current),
                             amountCell(entry.days31To60, false, 0.0),
                             amountCell(entry.days61To90, false, 0.0),
                             amountCell(entry.days90Plus, true),
                             {Formatters::amount(entry.total), true, true}});
        }
        // Unlike the cells above, a total of zero is printed as an amount and not as a dash.
        const auto total = [](double amount, std::optional<Hue> hue = std::nullopt) {
            return ReportCell{Formatters::amount(amount), true, true, hue};
        };
        // Only the over-90 total can be coloured, and only when it is above zero; the totals of
        // the middle columns stay plain even where their rows are amber.
        m_table->addRow({{texts.total, false, true},
                         total(data->totalCurrent),
                         total(data->total31To60),
                         total(data->total61To90),
                         total(data->total90Plus,
                               data->total90Plus > 0 ? std::optional<Hue>(Hue::red) : std::nullopt),
                         total(data->grandTotal)},
                        true);
    }
    // Emptiness is judged by the entries, because the table holds the totals row even when no
    // contact is listed.
    m_frame->render(m_services.figures, data.has_value(), data && data->entries.isEmpty());
}
