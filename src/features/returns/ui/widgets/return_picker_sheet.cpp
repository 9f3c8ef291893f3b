/*
 * Shows a list of choices in a bottom sheet and reports the position of the one taken. open()
 * builds the sheet with this widget as its content; the owner then connects to the signals and
 * supplies rows through setRows() or appendRows(). Typing and scrolling only emit searched and
 * nearEnd, so reading data stays with the owner. A row's texts travel as item data to the
 * delegate, which paints them. One sheet reports at most one pick, after which it closes.
 */
#include "features/returns/ui/widgets/return_picker_sheet.h"

#include "features/returns/data/return_texts.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/tile_painting.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The title uses the item's display text, so only the other three values need roles of their own.
enum PickerRole { subtitleRole = Qt::UserRole + 1, trailingRole, warnRole };

// Rows scrolled from the end at which more are asked for.
constexpr int pickerLoadMoreDistance = 120;

// A picker row: the title, the line below it, and the figure at its end.
class PickerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The 22 is the sum of what paint() takes away: 2 + 2 around the row, 8 + 8 inside it and 2
    // between the two lines. A change to those insets has to be made here too, or the text no
    // longer fits. No row's data is used, which the list's uniform item sizes rely on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(200, QFontMetrics(look::font(TextRole::body)).height() +
                              QFontMetrics(look::font(TextRole::caption)).height() + 22);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const ShellColors& colors = ShellColors::current();
        const Qt::LayoutDirection dir = option.direction;
        const QRect row = option.rect.adjusted(4, 2, -4, -2);
        // The view paints its rows with one painter, so font, pen and render hint are put back at
        // the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver)
            tile::paintRowHighlight(painter, row);
        const QRect inner = row.adjusted(12, 8, -12, -8);
        const QString trailing = index.data(trailingRole).toString();
        // The figure is measured first because the title and subtitle get what it leaves. A figure
        // 48 wide takes 60 with its gap of 12, so in an inner width of 300 the texts have 240;
        // without a figure they have all 300.
        int trailingWidth = 0;
        const QFont figureFont = look::font(TextRole::label);
        if (!trailing.isEmpty()) {
            trailingWidth = QFontMetrics(figureFont).horizontalAdvance(trailing) + 12;
            painter->setFont(figureFont);
            painter->setPen(index.data(warnRole).toBool() ? colors.danger : colors.textPrimary);
            // QRect::right() is left + width - 1, hence the + 1: with inner from 0 to 299 and a
            // width of 60, the place starts at 240 and ends at 299.
            const QRect place(inner.right() - trailingWidth + 1, inner.top(), trailingWidth,
                              inner.height());
            // Places are worked out as if the row ran left to right; tile::placed() is given the
            // direction, and the alignment is switched by hand to match it.
            painter->drawText(tile::placed(dir, inner, place),
                              Qt::AlignVCenter |
                                  (dir == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight),
                              trailing);
        }
        const QFont titleFont = look::font(TextRole::body);
        const QFont subFont = look::font(TextRole::caption);
        const int titleHeight = QFontMetrics(titleFont).height();
        const QRect titleRect(inner.left(), inner.top(), inner.width() - trailingWidth,
                              titleHeight);
        const QRect subRect(inner.left(), inner.top() + titleHeight + 2,
                            inner.width() - trailingWidth, QFontMetrics(subFont).height());
        const Qt::Alignment start =
            Qt::AlignVCenter | (dir == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
        painter->setFont(titleFont);
        painter->setPen(colors.textPrimary);
        // Cut to the width left over, so a long title ends in an ellipsis instead of running under
        // the figure.
        painter->drawText(tile::placed(dir, inner, titleRect), start,
                          QFontMetrics(titleFont).elidedText(index.data(Qt::DisplayRole).toString(),
                                                             Qt::ElideRight, titleRect.width()));
        const QColor muted = look::translucent(colors.textPrimary, look::Alpha::soft);
        painter->setFont(subFont);
        painter->setPen(muted);
        painter->drawText(tile::placed(dir, inner, subRect), start,
                          QFontMetrics(subFont).elidedText(index.data(subtitleRole).toString(),
                                                           Qt::ElideRight, subRect.width()));
        painter->restore();
    }
};

} // namespace

// Returns with the sheet open and no rows yet. The content is a child of the sheet's panel, so
// callers hold the pointer without owning it.
ReturnPickerSheet* ReturnPickerSheet::open(QWidget* host, const QString& objectName,
                                           const QString& title, const QString& emptyText,
                                           bool searchable, double share) {
    auto* sheet = new LBottomSheet(host, {.initial = share, .smallest = 0.3, .largest = 0.95}, 640);
    sheet->setObjectName(objectName);
    auto* content = new ReturnPickerSheet(sheet, title, emptyText, searchable);
    sheet->contentLayout()->addWidget(content);
    sheet->open();
    // Focus comes after open(), when the field is on screen; m_search stays null in a picker
    // without a search.
    if (content->m_search)
        content->m_search->setFocus();
    return content;
}

ReturnPickerSheet::ReturnPickerSheet(LBottomSheet* sheet, const QString& title,
                                     const QString& emptyText, bool searchable)
    : QWidget(sheet->panel())
    , m_sheet(sheet) {
    setObjectName(QStringLiteral("pickerContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 16, 16);
    layout->setSpacing(10);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("pickerTitle"));
    heading->setTextFormat(Qt::PlainText);
    look::setTextRole(heading, TextRole::heading);
    layout->addWidget(heading);
    if (searchable) {
        m_search = new LSearchBar(ReturnTexts::current().search, 200, this);
        m_search->setObjectName(QStringLiteral("pickerSearch"));
        connect(m_search, &LSearchBar::searchChanged, this, &ReturnPickerSheet::searched);
        layout->addWidget(m_search);
    }
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("pickerList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The delegate highlights on State_MouseOver, which needs mouse moves without a pressed button
    // and hover events on the viewport.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setItemDelegate(new PickerRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setUniformItemSizes(true);
    // Makes the scroll bar count in pixels, so the load distance below is 120 pixels and not 120
    // rows.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { pick(m_list->row(item)); });
    // With a maximum of 1000 this fires from 881 on, and again at every change of value there, so
    // an owner must expect repeated signals while a page is still being read.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > m_list->verticalScrollBar()->maximum() - pickerLoadMoreDistance)
            emit nearEnd();
    });
    layout->addWidget(m_list, 1);
    m_empty = new QLabel(emptyText, this);
    m_empty->setObjectName(QStringLiteral("pickerEmpty"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    look::setTone(m_empty, look::Tone::muted);
    layout->addWidget(m_empty, 1);
    // Hidden until the first rows are set, so the empty text does not show while the owner is
    // still reading.
    m_empty->hide();
    connect(sheet, &LBottomSheet::closed, this, &ReturnPickerSheet::closed);
}

void ReturnPickerSheet::setRows(const QList<PickerRow>& rows) {
    // clear() deletes the items. appendRows() runs even for an empty list, which is what brings up
    // the empty text.
    m_list->clear();
    appendRows(rows);
}

void ReturnPickerSheet::appendRows(const QList<PickerRow>& rows) {
    for (const PickerRow& row : rows) {
        // Constructing the item with the list as parent appends it and gives the list ownership.
        auto* item = new QListWidgetItem(row.title, m_list);
        item->setData(subtitleRole, row.subtitle);
        item->setData(trailingRole, row.trailing);
        item->setData(warnRole, row.warn);
    }
    renderEmpty();
}

int ReturnPickerSheet::rowCount() const {
    return m_list->count();
}

void ReturnPickerSheet::renderEmpty() {
    const bool empty = m_list->count() == 0;
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
}

void ReturnPickerSheet::pick(int row) {
    // The flag is set before the signal, so a second tap while the sheet closes is ignored. The
    // position counts across all rows set and appended, so the owner's own list must keep the same
    // order.
    if (m_picked || row < 0 || row >= m_list->count())
        return;
    m_picked = true;
    emit picked(row);
    close();
}

void ReturnPickerSheet::close() {
    m_sheet->dismiss();
}
