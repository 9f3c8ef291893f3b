#include "features/reports/ui/widgets/report_table.h"

#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

enum Roles { boldRole = Qt::UserRole + 1, hueRole, shadedRole, figureRole, italicRole };

// Room between two columns.
constexpr int columnGap = 24;

// A cell's text colour: its hue's, else the theme's normal text.
QColor inkOf(const QModelIndex& index) {
    const QVariant hue = index.data(hueRole);
    return hue.isValid() ? look::color(Hue(hue.toInt())) : look::color(look::Tone::normal);
}

// A cell's font: the label's weight when bold, else the body's; italic
// when asked.
QFont fontOf(const QModelIndex& index) {
    QFont font = look::font(index.data(boldRole).toBool() ? TextRole::label : TextRole::body);
    font.setItalic(index.data(italicRole).toBool());
    return font;
}

// Paints a cell in the theme in force: bold cells in the label's weight, a
// hue's cells in its colour, shaded rows on the heading's ground.
class ReportCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.data(shadedRole).toBool())
            painter->fillRect(option.rect, ShellColors::current().surface);
        QStyledItemDelegate::paint(painter, option, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font = fontOf(index);
        const QColor ink = inkOf(index);
        option->palette.setColor(QPalette::Text, ink);
        option->backgroundBrush = Qt::NoBrush;
        // A figure reads left to right in either language: a minus stays
        // before its digits in a right-to-left row.
        if (index.data(figureRole).toBool())
            option->text = QChar(0x200E) + option->text;
    }

public:
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(columnGap, 8);
    }
};

} // namespace

QList<QStandardItem*> reportItems(const QList<ReportCell>& cells, bool shaded) {
    QList<QStandardItem*> items;
    for (const ReportCell& cell : cells) {
        auto* item = new QStandardItem(cell.text);
        item->setEditable(false);
        item->setTextAlignment((cell.figure ? Qt::AlignTrailing : Qt::AlignLeading) |
                               Qt::AlignVCenter);
        item->setData(cell.bold, boldRole);
        if (cell.hue)
            item->setData(int(*cell.hue), hueRole);
        item->setData(shaded, shadedRole);
        item->setData(cell.figure, figureRole);
        item->setData(cell.italic, italicRole);
        items.append(item);
    }
    return items;
}

QStyledItemDelegate* makeReportCellDelegate(QObject* parent) {
    return new ReportCellDelegate(parent);
}

ReportTable::ReportTable(const QStringList& headings, QWidget* parent)
    : QTableView(parent)
    , m_model(new QStandardItemModel(0, int(headings.size()), this)) {
    m_model->setHorizontalHeaderLabels(headings);
    setModel(m_model);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setItemDelegate(new ReportCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The header sizes its columns after a change of rows or width, in a
    // later event pass: the height (with or without the sideways bar) follows
    // each of its changes.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitHeight(); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fitHeight(); });
    fitHeight();
}

void ReportTable::clearRows() {
    m_model->removeRows(0, m_model->rowCount());
    fitHeight();
}

void ReportTable::addRow(const QList<ReportCell>& cells, bool shaded) {
    const QList<QStandardItem*> items = reportItems(cells, shaded);
    // A heading over names starts where the names start; one over figures
    // ends where they end.
    for (int column = 0; column < items.size(); ++column)
        m_model->setHeaderData(column, Qt::Horizontal, int(items.at(column)->textAlignment()),
                               Qt::TextAlignmentRole);
    m_model->appendRow(items);
    fitHeight();
}

QColor ReportTable::cellColor(int row, int column) const {
    return inkOf(m_model->index(row, column));
}

QFont ReportTable::cellFont(int row, int column) const {
    return fontOf(m_model->index(row, column));
}

QString ReportTable::cellText(int row, int column) const {
    return m_model->index(row, column).data().toString();
}

int ReportTable::rowCountShown() const {
    return m_model->rowCount();
}

void ReportTable::setStretchColumn(int column) {
    horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
}

void ReportTable::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitHeight();
}

// The columns size themselves (the header's modes): sizing them here too would
// fix the stretched column at its text's width until the next change of width.
void ReportTable::fitHeight() {
    resizeRowsToContents();
    const int height = sizeHint().height();
    if (height != this->height())
        setFixedHeight(height);
}

QSize ReportTable::sizeHint() const {
    int height = 2 * frameWidth();
    if (!horizontalHeader()->isHidden())
        height += horizontalHeader()->sizeHint().height();
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += rowHeight(row) > 0 ? rowHeight(row) : verticalHeader()->defaultSectionSize();
    // A table wider than its place scrolls sideways under its rows.
    if (horizontalHeader()->length() > viewport()->width())
        height += horizontalScrollBar()->sizeHint().height();
    return {QTableView::sizeHint().width(), height};
}

QSize ReportTable::minimumSizeHint() const {
    return {0, sizeHint().height()};
}
