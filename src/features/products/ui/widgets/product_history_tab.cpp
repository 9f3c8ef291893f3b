/*
 * Switches one tab between four stacked pages: busy, error, empty and content. The constructor
 * builds them all and opens on the busy page; afterwards showBusy, showError and showRows each
 * make one page current. showRows also feeds the model behind the table and fills the summary
 * strip, and it turns to the empty page when there are no rows.
 */
#include "features/products/ui/widgets/product_history_tab.h"

#include "core/utils/log_categories.h"
#include "features/products/ui/product_detail_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/scroll_column.h"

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
    m_busy = new QWidget(this);
    m_busy->setObjectName(QStringLiteral("historyBusy"));
    auto* busyLayout = new QVBoxLayout(m_busy);
    auto* bar = makeProgressBar(m_busy, QString(), 0);
    bar->setFixedSize(80, 4);
    busyLayout->addWidget(bar, 0, Qt::AlignCenter);
    m_message = centredText(this);
    m_message->setObjectName(QStringLiteral("historyError"));
    look::setTone(m_message, look::Tone::error);
    m_empty = centredText(this);
    m_empty->setObjectName(QStringLiteral("historyEmpty"));
    // Read once, when the tab is built; the other message label gets its text from showError.
    m_empty->setText(ProductDetailTexts::current().noTransactionsFound);
    look::setTone(m_empty, look::Tone::muted);
    m_content = buildContent();
    // The casts give the braced list a single element type; with QLabel and QWidget pointers
    // mixed, the loop would not compile.
    for (QWidget* page :
         {m_busy, static_cast<QWidget*>(m_message), static_cast<QWidget*>(m_empty), m_content})
        addWidget(page);
    // Comes last because a stacked widget can only switch to a page already added to it.
    showBusy();
}

QWidget* ProductHistoryTab::buildContent() {
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_summary = new QFrame(content);
    m_summary->setObjectName(QStringLiteral("historySummary"));
    m_summary->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(m_summary, look::Component::band);
    auto* strip = new QHBoxLayout(m_summary);
    strip->setContentsMargins(12, 8, 12, 8);
    m_summaryFirst = new QLabel(m_summary);
    m_summaryFirst->setObjectName(QStringLiteral("summaryFirst"));
    m_summaryFirst->setTextFormat(Qt::PlainText);
    look::setText(m_summaryFirst, TextRole::label, look::Tone::primary);
    m_summarySecond = new QLabel(m_summary);
    m_summarySecond->setObjectName(QStringLiteral("summarySecond"));
    m_summarySecond->setTextFormat(Qt::PlainText);
    strip->addWidget(m_summaryFirst);
    strip->addStretch(1);
    strip->addWidget(m_summarySecond);
    column->addWidget(m_summary);

    m_table = new QTableView(content);
    m_table->setObjectName(QStringLiteral("historyTable"));
    // The view does not take ownership of the model, whose parent is the tab. The model must
    // therefore exist before buildContent() runs.
    m_table->setModel(m_model);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setShowGrid(false);
    // The table is only for reading: without selection, focus or editing, clicks leave no mark on
    // it, while the wheel still scrolls.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(36);
    // Stretched columns share the width equally and fill it exactly, so the switched-off
    // horizontal scroll bar would have nothing to scroll.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->horizontalHeader()->setHighlightSections(false);
    look::setComponent(m_table, look::Component::table);
    column->addWidget(m_table, 1);
    return content;
}

void ProductHistoryTab::showBusy() {
    // Only the page changes. The model keeps its earlier rows until the next showRows, so model()
    // can still return old lines while the busy or error page is up.
    setCurrentWidget(m_busy);
}

void ProductHistoryTab::showError(const QString& message) {
    qCWarning(lcUi) << "product history failed:" << message;
    m_message->setText(message);
    setCurrentWidget(m_message);
}

void ProductHistoryTab::showRows(QList<ProductHistoryRow> rows, std::optional<Summary> summary) {
    m_model->setRows(std::move(rows));
    // The count comes from the model because rows has been moved from and must not be read again.
    if (m_model->rowCount() == 0) {
        setCurrentWidget(m_empty);
        return;
    }
    // Without a summary the strip is hidden and the table takes its space; the labels keep their
    // old texts unseen.
    m_summary->setVisible(summary.has_value());
    if (summary) {
        m_summaryFirst->setText(summary->first);
        m_summarySecond->setText(summary->second);
        look::setTextRole(m_summarySecond, TextRole::label);
        // The hue comes with each summary, so it is set on every call, unlike the first label's
        // fixed colour.
        look::setHue(m_summarySecond, summary->secondHue);
    }
    setCurrentWidget(m_content);
}
