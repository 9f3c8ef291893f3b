#include "features/products/ui/widgets/product_history_tab.h"

#include "core/utils/log_categories.h"
#include "features/products/ui/product_detail_texts.h"
#include "shared/theme/shell_colors.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QLabel* centredText(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

ProductHistoryTab::ProductHistoryTab(QStringList headers, QWidget* parent)
    : QStackedWidget(parent)
    , m_model(new ProductHistoryModel(std::move(headers), this)) {
    const ShellColors& colors = ShellColors::current();
    m_busy = new QWidget(this);
    m_busy->setObjectName(QStringLiteral("historyBusy"));
    auto* busyLayout = new QVBoxLayout(m_busy);
    auto* bar = new QProgressBar(m_busy);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(80, 4);
    busyLayout->addWidget(bar, 0, Qt::AlignCenter);
    m_message = centredText(this);
    m_message->setObjectName(QStringLiteral("historyError"));
    m_message->setStyleSheet(QStringLiteral("color:%1;").arg(colors.error.name()));
    m_empty = centredText(this);
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    m_empty->setText(ProductDetailTexts::current().noTransactionsFound);
    m_empty->setStyleSheet(QStringLiteral("color:%1;").arg(colors.textSecondary.name()));
    m_content = buildContent();
    for (QWidget* page :
         {m_busy, static_cast<QWidget*>(m_message), static_cast<QWidget*>(m_empty), m_content})
        addWidget(page);
    showBusy();
}

QWidget* ProductHistoryTab::buildContent() {
    const ShellColors& colors = ShellColors::current();
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_summary = new QFrame(content);
    m_summary->setObjectName(QStringLiteral("historySummary"));
    QColor ground = colors.primary;
    ground.setAlphaF(0.04);
    m_summary->setStyleSheet(
        QStringLiteral("QFrame#historySummary{background:%1;}").arg(ground.name(QColor::HexArgb)));
    auto* strip = new QHBoxLayout(m_summary);
    strip->setContentsMargins(12, 8, 12, 8);
    m_summaryFirst = new QLabel(m_summary);
    m_summaryFirst->setObjectName(QStringLiteral("summaryFirst"));
    m_summaryFirst->setTextFormat(Qt::PlainText);
    m_summaryFirst->setStyleSheet(
        QStringLiteral("color:%1;font-weight:600;").arg(colors.primary.name()));
    m_summarySecond = new QLabel(m_summary);
    m_summarySecond->setObjectName(QStringLiteral("summarySecond"));
    m_summarySecond->setTextFormat(Qt::PlainText);
    strip->addWidget(m_summaryFirst);
    strip->addStretch(1);
    strip->addWidget(m_summarySecond);
    column->addWidget(m_summary);

    m_table = new QTableView(content);
    m_table->setObjectName(QStringLiteral("historyTable"));
    m_table->setModel(m_model);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(36);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setStyleSheet(
        QStringLiteral("QTableView{background:transparent;}"
                       "QTableView::item{border-bottom:1px solid %1;padding:0 8px;}"
                       "QHeaderView::section{background:%2;color:%3;font-weight:700;"
                       "font-size:9pt;border:none;padding:6px 8px;}")
            .arg(colors.border.name(), colors.inputFill.name(), colors.textSecondary.name()));
    column->addWidget(m_table, 1);
    return content;
}

void ProductHistoryTab::showBusy() {
    setCurrentWidget(m_busy);
}

void ProductHistoryTab::showError(const QString& message) {
    qCWarning(lcUi) << "product history failed:" << message;
    m_message->setText(message);
    setCurrentWidget(m_message);
}

void ProductHistoryTab::showRows(QList<ProductHistoryRow> rows, std::optional<Summary> summary) {
    m_model->setRows(std::move(rows));
    if (m_model->rowCount() == 0) {
        setCurrentWidget(m_empty);
        return;
    }
    m_summary->setVisible(summary.has_value());
    if (summary) {
        m_summaryFirst->setText(summary->first);
        m_summarySecond->setText(summary->second);
        m_summarySecond->setStyleSheet(
            QStringLiteral("color:%1;font-weight:700;")
                .arg(ShellColors::current().tint(summary->secondHue).solid.name()));
    }
    setCurrentWidget(m_content);
}
