/*
 * Builds the common parts of a document's page: a title over a scrolling column, grids of
 * captioned facts, and a block of lines with heads and totals. Each helper creates widgets and
 * hands back the pieces a page goes on filling. Rows are appended at the grid's current row count,
 * so the order of calls is the order on screen. The lines block repeats the proportions of the
 * line delegate, so that heads and totals stand over and under the painted columns.
 */
#include "shared/widgets/document_page.h"

#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/scroll_column.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

DocumentPage buildDocumentPage(QWidget* page, const QString& title, const QString& emptyText,
                               const std::function<void()>& reload, const QString& emptyIcon) {
    DocumentPage parts;
    parts.layout = new QVBoxLayout(page);
    parts.title = addScreenTitle(parts.layout, page, title);

    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    parts.content = new QVBoxLayout(content);
    parts.content->setContentsMargins(0, 8, 0, 16);
    parts.content->setSpacing(12);
    // Set after the content has its layout: QScrollArea needs the layout in place to show what is
    // added to the widget later.
    scroll->setWidget(content);
    parts.states = new LoadStateStack(scroll, new LLoadingShimmer(LShimmerType::list, 6), emptyIcon,
                                      emptyText, reload, page);
    // The stretch gives all height left under the title to this part.
    parts.layout->addWidget(parts.states, 1);
    return parts;
}

namespace {

// Where a column's head and figures stand: the line's own column at the
// reading start, the second centred, the others at the end.
void placeInColumn(QLabel* label, int column) {
    if (column == 1)
        label->setAlignment(Qt::AlignCenter);
    else
        alignData(label, column == 0 ? Qt::AlignLeading : Qt::AlignTrailing);
}

void addFactCaption(QGridLayout* grid, int row, const QString& label, const QString& icon,
                    QWidget* parent) {
    auto* caption = new QWidget(parent);
    auto* line = new QHBoxLayout(caption);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    if (!icon.isEmpty()) {
        auto* glyph = new QLabel(caption);
        look::setIconPixmap(glyph, icon, look::Tone::muted, 16);
        line->addWidget(glyph);
    }
    QLabel* text = dataLabel(label, caption, TextRole::caption, look::Tone::muted);
    text->setObjectName(QStringLiteral("factCaption"));
    // The text takes all the width left over, and the icon keeps its own size beside it.
    line->addWidget(text, 1);
    grid->addWidget(caption, row, 0);
}

} // namespace

QGridLayout* factGrid(QWidget* body, int rowSpacing) {
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(rowSpacing);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

void addFactRow(QGridLayout* grid, const QString& label, QWidget* value, const QString& icon,
                QWidget* parent) {
    // Read once, before the caption is added, as adding it makes the count grow and the value
    // would land a row lower. An empty QGridLayout already counts one row, so the first fact goes
    // into row 1 and row 0 stays empty.
    const int row = grid->rowCount();
    addFactCaption(grid, row, label, icon, parent);
    // Given an alignment, the widget keeps its own size at the end of the cell instead of filling
    // it.
    grid->addWidget(value, row, 1, Qt::AlignTrailing | Qt::AlignVCenter);
}

void addFactRow(QGridLayout* grid, const QString& label, const QString& value, const QString& icon,
                const QString& name, QWidget* parent, bool emphasised) {
    QLabel* shown = dataLabel(value, parent, emphasised ? TextRole::label : TextRole::body);
    shown->setObjectName(name);
    alignData(shown, Qt::AlignTrailing);
    // An ordinary value may wrap, for which the label fills its cell; an emphasised one stays on
    // one line.
    shown->setWordWrap(!emphasised);
    const int row = grid->rowCount();
    addFactCaption(grid, row, label, icon, parent);
    grid->addWidget(shown, row, 1);
}

QLabel* noteLabel(const QString& text, QWidget* parent, TextRole role) {
    auto* label = new QLabel(text, parent);
    // Shows the text as typed; by default QLabel would render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    look::setTextRole(label, role);
    return label;
}

// The grid is built on the body, so m_body must stay declared before m_grid. Three heads fit lines
// without a price, four fit lines with one.
DocumentLinesBlock::DocumentLinesBlock(DocumentLinesModel* lines, const QStringList& heads,
                                       const QString& viewName, TextRole headRole, QWidget* parent)
    : m_body(new QWidget(parent))
    , m_grid(new QGridLayout(m_body))
    , m_columns(std::max(int(heads.size()), 1)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(8);
    for (int column = 0; column < m_columns; ++column)
        m_grid->setColumnStretch(column, column == 0 ? 3 : 1);
    for (int column = 0; column < heads.size(); ++column) {
        QLabel* head = dataLabel(heads[column], m_body, headRole, look::Tone::muted);
        placeInColumn(head, column);
        m_grid->addWidget(head, 0, column);
    }
    m_view = new DocumentLinesView(lines, m_body);
    m_view->setObjectName(viewName);
    // Lands in row 1 with or without heads, because an empty grid counts one row.
    m_grid->addWidget(m_view, m_grid->rowCount(), 0, 1, m_columns);
}

QList<QLabel*> DocumentLinesBlock::addTotals(const QString& caption,
                                             const QList<LinesTotal>& figures) {
    auto* heavy = new QFrame(m_body);
    look::setComponent(heavy, look::Component::divider);
    heavy->setMinimumHeight(2);
    m_grid->addWidget(heavy, m_grid->rowCount(), 0, 1, m_columns);
    // Counted again after the divider, to get the row below it.
    const int row = m_grid->rowCount();
    // The figures fill the last columns and the caption spans those before. With 4 columns and 2
    // figures, the caption takes columns 0 and 1 and the figures 2 and 3. There must be fewer
    // figures than columns, or the caption has none left.
    const int first = m_columns - int(figures.size());
    m_grid->addWidget(dataLabel(caption, m_body, TextRole::label), row, 0, 1, first);
    QList<QLabel*> shown;
    for (int i = 0; i < figures.size(); ++i) {
        QLabel* figure = dataLabel(figures[i].text, m_body, TextRole::label);
        figure->setObjectName(figures[i].name);
        placeInColumn(figure, first + i);
        m_grid->addWidget(figure, row, first + i);
        shown.append(figure);
    }
    // In the order of `figures`, so a caller can update each total's text later; the labels belong
    // to the body.
    return shown;
}
