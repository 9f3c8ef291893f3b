/*
 * Keeps a report's rows for a list view and draws them. setRows() fits the row count to the new
 * answer and refreshes rows already made; row() makes the others when data() needs them. The
 * delegate gets the made row as a pointer through Qt::UserRole, then sizeHint() works out its
 * height and paint() draws it from the same constants. The two must change together, or the
 * content no longer fits its row.
 */
#include "features/reports/server/ui/server_report_lines.h"

#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

#include <QApplication>

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

constexpr int padding = 12;
constexpr int lineGap = 2;
constexpr int rankSize = 28;
constexpr int barHeight = 5;

} // namespace

void ServerReportLineModel::setRows(qsizetype count, RowMaker make) {
    // Rows below this count exist before and after. Going from 5 rows to 3 keeps 3 and removes
    // rows 3 to 4; going from 3 to 5 keeps 3 and later inserts rows 3 to 4.
    const qsizetype kept = std::min(m_count, count);
    if (count < m_count) {
        beginRemoveRows({}, int(kept), int(m_count) - 1);
        m_count = kept;
        m_made.resize(size_t(kept));
        endRemoveRows();
    }
    // Replaced before any row is made again, so rows still unmade will also come from the new
    // answer.
    m_make = std::move(make);
    qsizetype firstChanged = -1;
    qsizetype lastChanged = -1;
    for (qsizetype i = 0; i < kept; ++i) {
        std::unique_ptr<ServerReportRow>& made = m_made[size_t(i)];
        if (!made)
            continue;
        ServerReportRow fresh = m_make(i);
        // A changed row is assigned into its existing object, so a pointer handed out by data()
        // stays valid.
        if (*made == fresh)
            continue;
        *made = std::move(fresh);
        if (firstChanged < 0)
            firstChanged = i;
        lastChanged = i;
    }
    // One signal spans the first to the last change: if rows 2 and 7 changed, rows 2 to 7 are
    // announced, the unchanged ones between included.
    if (firstChanged >= 0)
        emit dataChanged(index(int(firstChanged)), index(int(lastChanged)));
    if (count > kept) {
        beginInsertRows({}, int(kept), int(count) - 1);
        m_made.resize(size_t(count));
        m_count = count;
        endInsertRows();
    }
}

void ServerReportLineModel::setRows(QList<ServerReportRow> rows) {
    // Read before the list is moved into the lambda, after which its size can no longer be relied
    // on.
    const qsizetype count = rows.size();
    setRows(count, [rows = std::move(rows)](qsizetype i) { return rows.at(i); });
}

const ServerReportRow& ServerReportLineModel::row(int index) const {
    Q_ASSERT(index >= 0 && index < m_count);
    // The cache is mutable so that a const read can fill it. The returned reference holds until
    // setRows() shortens the list past this row.
    std::unique_ptr<ServerReportRow>& made = m_made[size_t(index)];
    if (!made)
        made = std::make_unique<ServerReportRow>(m_make(index));
    return *made;
}

int ServerReportLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_count);
}

QVariant ServerReportLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_count)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row(index.row()).title;
    // A borrowed pointer instead of a copy; it has to be read back as const void*, the type stored
    // here, or the delegate gets null.
    if (role == Qt::UserRole)
        return QVariant::fromValue(static_cast<const void*>(&row(index.row())));
    return {};
}

QSize ServerReportLineDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    const auto* row =
        static_cast<const ServerReportRow*>(index.data(Qt::UserRole).value<const void*>());
    const QFontMetrics title(look::font(TextRole::label));
    const QFontMetrics small(look::font(TextRole::caption));
    // The row is as high as its taller column. With a title 18 high, captions 14 high, two details
    // and a bar, the left side is 18 + 2 * 16 + 9 = 59; one figure and a badge make 16 + 20 = 36,
    // so the hint is 59 + 24 = 83.
    int left = title.height() + int(row ? row->details.size() : 0) * (small.height() + lineGap);
    if (row && row->bar >= 0)
        left += barHeight + 2 * lineGap;
    int right = int(row ? row->figures.size() : 0) * (small.height() + lineGap);
    if (row && !row->badge.isEmpty())
        right += small.height() + 6;
    return {option.rect.width(), std::max(left, right) + 2 * padding};
}

void ServerReportLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const auto* row =
        static_cast<const ServerReportRow*>(index.data(Qt::UserRole).value<const void*>());
    if (!row)
        return;
    const ShellColors& colors = ShellColors::current();
    const Qt::LayoutDirection direction = option.direction;
    const QRect whole = option.rect;
    // Everything below is laid out left to right and mirrored here for right-to-left: in a row
    // starting at 0 and 400 wide, a 28 wide box at 12 lands at 360.
    const auto visual = [&](const QRect& logical) {
        return QStyle::visualRect(direction, whole, logical);
    };
    // Absolute sides: the rectangles are mirrored already.
    const Qt::Alignment start =
        Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment end =
        Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(whole, look::translucent(colors.textPrimary, look::Alpha::hover));
    }
    QPen divider(colors.border);
    painter->setPen(divider);
    painter->drawLine(whole.bottomLeft(), whole.bottomRight());

    // The running left edge of the text: in a row starting at 0, plain text begins at 12, an
    // indented row's at 40 and a ranked one's at 12 + 28 + 12 = 52.
    int x = whole.left() + padding + (row->indented ? 28 : 0);
    const int top = whole.top() + padding;
    if (row->rank > 0) {
        const QRect circle =
            visual(QRect(x, whole.center().y() - rankSize / 2, rankSize, rankSize));
        QColor ink = look::rankColor(row->rank);
        QColor ground = ink;
        // A place for which rankColor() gives no valid colour falls back to neutral slate.
        if (ink.isValid()) {
            ground = look::translucent(ink, look::Alpha::badge);
        } else {
            ink = colors.textSecondary;
            ground = colors.slate.background;
        }
        painter->setPen(Qt::NoPen);
        painter->setBrush(ground);
        painter->drawEllipse(circle);
        painter->setPen(ink);
        painter->setFont(look::font(TextRole::tag));
        painter->drawText(circle, Qt::AlignCenter, QString::number(row->rank));
        x += rankSize + padding;
    }
    if (row->indented) {
        painter->setPen(colors.textSecondary);
        painter->setFont(look::font(TextRole::body));
        // The arrow sits inside the indent, its box ending 4 pixels before the text. The glyph is
        // swapped by hand, as mirroring moves the box but not the drawing in it.
        painter->drawText(visual(QRect(x - 24, top, 20, 20)), Qt::AlignCenter,
                          direction == Qt::RightToLeft ? QStringLiteral("↲") : QStringLiteral("↳"));
    }

    // The figures' column.
    const QFont small = look::font(TextRole::caption);
    const QFontMetrics smallMetrics(small);
    int figureWidth = 0;
    for (const QString& figure : row->figures)
        figureWidth = std::max(figureWidth, smallMetrics.horizontalAdvance(figure));
    const QFontMetrics badgeMetrics(look::font(TextRole::tag));
    if (!row->badge.isEmpty())
        figureWidth = std::max(figureWidth, badgeMetrics.horizontalAdvance(row->badge) + 16);
    const int figureLeft = whole.right() - padding - figureWidth;
    int y = top;
    for (qsizetype i = 0; i < row->figures.size(); ++i) {
        const bool lead = i == 0;
        painter->setFont(lead ? look::font(TextRole::label) : small);
        painter->setPen(lead && row->figureIsMoney ? colors.success
                        : lead                     ? colors.textPrimary
                                                   : colors.textSecondary);
        const int height = QFontMetrics(painter->font()).height();
        // The widths were measured in the caption font, but the first figure is drawn in the label
        // font; the 40 extra pixels give it room.
        painter->drawText(visual(QRect(figureLeft - 40, y, figureWidth + 40, height)),
                          end | Qt::AlignVCenter, row->figures.at(i));
        y += height + lineGap;
    }
    if (!row->badge.isEmpty()) {
        const ShellColors::Tint& tint = colors.tint(row->badgeHue);
        const int width = badgeMetrics.horizontalAdvance(row->badge) + 16;
        const QRect pill =
            visual(QRect(whole.right() - padding - width, y + 2, width, badgeMetrics.height() + 4));
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint.background);
        painter->drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
        painter->setPen(tint.foreground);
        painter->setFont(look::font(TextRole::tag));
        painter->drawText(pill, Qt::AlignCenter, row->badge);
    }

    // The text column.
    const int textRight = figureLeft - padding - 40;
    const int textWidth = std::max(20, textRight - x);
    y = top;
    painter->setFont(look::font(TextRole::label));
    painter->setPen(colors.textPrimary);
    const QFontMetrics titleMetrics(painter->font());
    int titleWidth = textWidth;
    int tagWidth = 0;
    if (!row->tag.isEmpty()) {
        tagWidth = badgeMetrics.horizontalAdvance(row->tag) + 12;
        // The title gives up room for the tag and a gap of 6, so a long title is shortened and the
        // tag stays whole.
        titleWidth = std::max(20, textWidth - tagWidth - 6);
    }
    const QString title = titleMetrics.elidedText(row->title, Qt::ElideRight, titleWidth);
    painter->drawText(visual(QRect(x, y, titleWidth, titleMetrics.height())),
                      start | Qt::AlignVCenter, title);
    if (!row->tag.isEmpty()) {
        const ShellColors::Tint& tint = colors.tint(Hue::blue);
        const QRect tag = visual(QRect(x + titleMetrics.horizontalAdvance(title) + 6, y + 1,
                                       tagWidth, titleMetrics.height() - 2));
        painter->setPen(Qt::NoPen);
        painter->setBrush(tint.background);
        painter->drawRoundedRect(tag, 6, 6);
        painter->setPen(tint.foreground);
        painter->setFont(look::font(TextRole::tag));
        painter->drawText(tag, Qt::AlignCenter, row->tag);
    }
    y += titleMetrics.height() + lineGap;
    if (row->bar >= 0) {
        const QRect track = visual(QRect(x, y + lineGap, textWidth, barHeight));
        painter->setPen(Qt::NoPen);
        painter->setBrush(colors.slate.background);
        painter->drawRoundedRect(track, barHeight / 2.0, barHeight / 2.0);
        // Rounded down: half of a 243 wide track fills 121. A share too small for one pixel leaves
        // the track empty.
        const int filled = int(textWidth * row->bar);
        if (filled > 0) {
            painter->setBrush(colors.primary);
            painter->drawRoundedRect(visual(QRect(x, y + lineGap, filled, barHeight)),
                                     barHeight / 2.0, barHeight / 2.0);
        }
        y += barHeight + 2 * lineGap;
    }
    painter->setFont(small);
    painter->setPen(colors.textSecondary);
    for (const QString& detail : row->details) {
        painter->drawText(visual(QRect(x, y, textWidth, smallMetrics.height())),
                          start | Qt::AlignVCenter,
                          smallMetrics.elidedText(detail, Qt::ElideRight, textWidth));
        y += smallMetrics.height() + lineGap;
    }
    painter->restore();
}
