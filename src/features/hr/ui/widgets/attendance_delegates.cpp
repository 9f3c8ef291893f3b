/*
 * Draws and measures two card rows over the same list of employees: a day card that can be tapped
 * and a month card that only shows counts. For the day card, sizeHint, paint and editorEvent each
 * call partsOf afresh, so the height, the drawing and the tap targets come from one geometry and
 * no rectangle is kept between calls. The month card repeats its layout sums in sizeHint and
 * paint, which have to change together. Taps leave as signals carrying a row number; nothing here
 * writes attendance.
 */
#include "features/hr/ui/widgets/attendance_delegates.h"

#include "core/l10n/reading_name.h"
#include "features/hr/data/hr_texts.h"
#include "features/hr/ui/widgets/hr_list_model.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tile_painting.h"

#include <QListView>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Pixels shared by both cards. The corner radius of a chip is half of chipHeight, so changing the
// height keeps the ends round, and chipGap separates chips both sideways and between wrapped
// lines.
constexpr int dayPadding = 14;
constexpr int dayAvatar = 40;
constexpr int chipHeight = 30;
constexpr int chipGap = 8;

// Text heights are measured rather than fixed, so the month card grows with the theme's fonts; its
// sizeHint and paint must both measure the same roles.
int attendanceLine(TextRole role) {
    return QFontMetrics(look::font(role)).height();
}

// Trims first, so that leading spaces do not become the initial: "  anna" gives "A", and an empty
// or blank name gives "?".
QString attendanceInitial(const QString& name) {
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper();
}

// "Check In: 09:15 - Check Out: 17:40", either part alone, or empty.
QString timesLine(const std::optional<Attendance>& day) {
    // No record for the day gives an empty line, the same as a record with neither time.
    if (!day)
        return {};
    const HrTexts& texts = HrTexts::current();
    QStringList parts;
    if (day->checkIn)
        parts << texts.checkInAt.arg(*day->checkIn);
    if (day->checkOut)
        parts << texts.checkOutAt.arg(*day->checkOut);
    // Joining a list puts the dash in only when both times are there, so a lone check-out has no
    // leading separator.
    return parts.join(QStringLiteral(" - "));
}

// Shared by both cards. It leaves the painter's font and pen changed, so callers wrap it in save
// and restore. The rectangles must already be placed for the layout direction; only the name's
// alignment is worked out from it here.
void paintAvatarAndName(QPainter* painter, const QRect& avatar, const QRect& name,
                        const QString& employee, Qt::LayoutDirection direction) {
    const QColor primary = look::color(look::Tone::primary);
    tile::paintDisc(painter, avatar, primary, look::Alpha::badge);
    painter->setFont(look::font(TextRole::label));
    painter->setPen(primary);
    painter->drawText(avatar, Qt::AlignCenter, attendanceInitial(employee));
    tile::drawElidedText(painter, name, tile::startAlignment(direction) | Qt::AlignVCenter,
                         employee, look::font(TextRole::label), look::color(look::Tone::normal));
}

// The cast is unchecked: the view's model must be an HrListModel of EmployeeDay itself, not a
// proxy over it, and the index must be valid. The reference points into the model's rows, so it
// must not be kept past a change of them.
const EmployeeDay& employeeDayAt(const QModelIndex& index) {
    return static_cast<const HrListModel<EmployeeDay>*>(index.model())->rowAt(index.row());
}

} // namespace

// The view is both the Qt parent and the source of the width in sizeHint, which dereferences it
// without a check, so it must not be null.
AttendanceDayDelegate::AttendanceDayDelegate(QListView* view)
    : QStyledItemDelegate(view)
    , m_view(view) {}

// Works out every rectangle in left-to-right terms and hands each to tile::placed for the actual
// direction. The day matters only through the quick action, whose button takes width from the name
// and the times; the chips depend on the width and the labels alone.
AttendanceDayDelegate::Parts AttendanceDayDelegate::partsOf(const QRect& rect,
                                                            Qt::LayoutDirection direction,
                                                            const std::optional<Attendance>& day) {
    const HrTexts& texts = HrTexts::current();
    Parts parts;
    // The gap below the card belongs to the row, so neighbouring cards stay apart without spacing
    // from the view.
    parts.card = QRect(rect.left(), rect.top(), rect.width(), rect.height() - gap);
    const auto at = [&](const QRect& logical) {
        return tile::placed(direction, parts.card, logical);
    };
    const int left = parts.card.left() + dayPadding;
    const int inner = parts.card.width() - 2 * dayPadding;
    const int top = parts.card.top() + dayPadding;
    parts.avatar = at({left, top, dayAvatar, dayAvatar});
    // Zero stands for no button: parts.quick then stays a null rectangle and the text keeps the
    // full width.
    int quickWidth = 0;
    const attendance_rules::QuickAction quick = attendance_rules::quickActionOf(day);
    if (quick != attendance_rules::QuickAction::none) {
        const QString label =
            quick == attendance_rules::QuickAction::checkIn ? texts.checkIn : texts.checkOut;
        quickWidth = QFontMetrics(look::font(TextRole::tag)).horizontalAdvance(label) + 18 + 24;
        // Ends at the inner edge and is centred on the avatar: (40 - 30) / 2 puts it 5 below the
        // avatar's top.
        parts.quick = at({left + inner - quickWidth, top + (dayAvatar - chipHeight) / 2, quickWidth,
                          chipHeight});
    }
    const int textLeft = left + dayAvatar + 12;
    // In a card 320 wide the inner width is 292, leaving 292 - 40 - 12 = 240 for the text; a quick
    // button 100 wide takes 108 with its spacing and leaves 132.
    const int textWidth = inner - dayAvatar - 12 - (quickWidth ? quickWidth + 8 : 0);
    parts.name = at({textLeft, top, textWidth, dayAvatar / 2});
    parts.times = at({textLeft, top + dayAvatar / 2, textWidth, dayAvatar / 2});
    const QFont chipFont = look::font(TextRole::tag);
    int x = left;
    int y = top + dayAvatar + 12;
    // Chips are stored by their position in allStatuses, and paint and editorEvent walk the same
    // list to pair them again. Parts::chips holds five, so a sixth status needs a larger array.
    const auto statuses = allStatuses<AttendanceStatus>();
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const int width = QFontMetrics(chipFont).horizontalAdvance(statusLabel(statuses[i])) + 28;
        // Wraps a chip that would pass the inner edge. With left 14, inner 292 and chips 80 wide,
        // three start at 14, 102 and 190; the fourth would end at 358, past 306, so it starts
        // again at 14, 38 lower. The test for x > left keeps a chip wider than the whole line from
        // leaving an empty line above it.
        if (x > left && x + width > left + inner) {
            x = left;
            y += chipHeight + chipGap;
        }
        parts.chips[i] = at({x, y, width, chipHeight});
        x += width + chipGap;
    }
    return parts;
}

QSize AttendanceDayDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // The width decides how the chips wrap and so the height; the option's rectangle serves only
    // while the viewport has no width yet.
    const int width =
        m_view->viewport()->width() > 0 ? m_view->viewport()->width() : option.rect.width();
    // The height of 1000 is a placeholder: partsOf lays the chips out from the top, so it has no
    // effect on where they end.
    const Parts parts =
        partsOf(QRect(0, 0, width, 1000), option.direction, employeeDayAt(index).day);
    // The lowest chip sets the height, whatever the number of lines. QRect::bottom() is the last
    // row inside, hence the + 1 below: one line spans 66 to 95, giving 95 + 1 + 14 + 8 = 118, and
    // a second line makes it 156.
    int bottom = 0;
    for (const QRect& chip : parts.chips)
        bottom = std::max(bottom, chip.bottom());
    // As wide as the view gives it: a narrower hint never scrolls sideways.
    return {320, bottom + 1 + dayPadding + gap};
}

void AttendanceDayDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const EmployeeDay& row = employeeDayAt(index);
    const Parts parts = partsOf(option.rect, option.direction, row.day);
    const Qt::LayoutDirection direction = option.direction;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    tile::paintCard(painter, parts.card, tile::rowCard(option.state & QStyle::State_MouseOver));
    paintAvatarAndName(painter, parts.avatar, parts.name, readingName(row.employee), direction);
    tile::drawElidedText(painter, parts.times, tile::startAlignment(direction) | Qt::AlignVCenter,
                         timesLine(row.day), look::font(TextRole::caption),
                         look::color(look::Tone::muted));
    // The same rule as in partsOf, so the pill is drawn exactly when parts.quick was given a
    // place.
    const attendance_rules::QuickAction quick = attendance_rules::quickActionOf(row.day);
    if (quick != attendance_rules::QuickAction::none) {
        const bool in = quick == attendance_rules::QuickAction::checkIn;
        const HrTexts& texts = HrTexts::current();
        const Hue hue = in ? Hue::green : Hue::red;
        tile::paintPill(painter, parts.quick, direction, in ? texts.checkIn : texts.checkOut,
                        tile::tintedPill(look::color(hue)), look::font(TextRole::tag),
                        in ? QStringLiteral("check") : QStringLiteral("logout"));
    }
    // Stays empty without a record or with a stored status that is not recognised; an empty
    // optional equals no status, so no chip is then filled.
    const auto current = row.day ? statusFromWire<AttendanceStatus>(row.day->status) : std::nullopt;
    const auto statuses = allStatuses<AttendanceStatus>();
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const QColor color = look::color(statusRow(statuses[i]).hue);
        const bool chosen = current == statuses[i];
        // Half a pixel inwards, so that the one-pixel edge falls on whole pixels and stays inside
        // the chip's rectangle.
        const QRectF chip = QRectF(parts.chips[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor ground = chosen ? color : look::translucent(color, look::Alpha::wash);
        const QColor edge =
            look::translucent(color, chosen ? look::Alpha::solid : look::Alpha::trace);
        painter->setPen(QPen(edge, 1.0));
        painter->setBrush(ground);
        painter->drawRoundedRect(chip, chipHeight / 2.0, chipHeight / 2.0);
        QFont font = look::font(TextRole::tag);
        // partsOf measured the label in the regular weight; the bold one of the chosen chip has to
        // fit in the 28 pixels of spare width.
        font.setBold(chosen);
        painter->setFont(font);
        painter->setPen(chosen ? look::color(look::Tone::onPrimary) : color);
        painter->drawText(parts.chips[i], Qt::AlignCenter, statusLabel(statuses[i]));
    }
    painter->restore();
}

// Acts on the release of the left button only, and returns true just when a chip or the quick
// button was hit; other events go back to the view as unhandled. The parts are computed again from
// the option's rectangle and the row's present day, so they match what paint draws for it.
bool AttendanceDayDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                        const QStyleOptionViewItem& option,
                                        const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const EmployeeDay& row = employeeDayAt(index);
    const Parts parts = partsOf(option.rect, option.direction, row.day);
    const QPoint at = mouse->position().toPoint();
    const auto statuses = allStatuses<AttendanceStatus>();
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        if (parts.chips[i].contains(at)) {
            // The chip of the status already set is reported too; the receiver decides what that
            // tap means.
            emit statusTapped(index.row(), statuses[i]);
            return true;
        }
    }
    const attendance_rules::QuickAction quick = attendance_rules::quickActionOf(row.day);
    if (quick != attendance_rules::QuickAction::none && parts.quick.contains(at)) {
        emit quickTapped(index.row(), quick);
        return true;
    }
    return false;
}

QSize AttendanceMonthDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Mirrors the steps of paint: padding, avatar, 10 + 1 + 10 around the rule, the count tiles,
    // padding. With a figure line of 24 and a fine line of 14 that is 143, and 151 with the gap.
    // The height does not depend on the counts, so rows keep their size when these arrive.
    const int height = dayPadding + dayAvatar + 10 + 1 + 10 + attendanceLine(TextRole::figure) +
                       attendanceLine(TextRole::fine) + 16 + dayPadding;
    return {320, height + gap};
}

void AttendanceMonthDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const Contact& employee = employeeDayAt(index).employee;
    const Qt::LayoutDirection direction = option.direction;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -gap);
    tile::paintCard(painter, card, tile::rowCard(option.state & QStyle::State_MouseOver));
    const auto at = [&](const QRect& logical) { return tile::placed(direction, card, logical); };
    const int left = card.left() + dayPadding;
    const int inner = card.width() - 2 * dayPadding;
    int y = card.top() + dayPadding;
    paintAvatarAndName(painter, at({left, y, dayAvatar, dayAvatar}),
                       at({left + dayAvatar + 12, y, inner - dayAvatar - 12, dayAvatar}),
                       readingName(employee), direction);
    y += dayAvatar + 10;
    painter->setPen(look::color(look::Tone::faint));
    const QRect rule = at({left, y, inner, 1});
    painter->drawLine(rule.topLeft(), rule.topRight());
    y += 11;
    const int tileHeight = attendanceLine(TextRole::figure) + attendanceLine(TextRole::fine) + 16;
    // No summaries at all means they are still being read, unlike a loaded set that lacks this
    // employee. This early return needs its own restore to balance the save above.
    if (!m_summaries) {
        tile::drawElidedText(painter, at({left, y, inner, tileHeight}), Qt::AlignCenter,
                             QStringLiteral("…"), look::font(TextRole::figure),
                             look::color(look::Tone::muted));
        painter->restore();
        return;
    }
    // An employee missing from the hash gets a default-constructed summary instead of an error.
    const AttendanceMonthSummary counts = m_summaries->value(employee.id);
    // Paired by index with allStatuses below, so this order must follow that list; otherwise
    // counts would appear under the wrong label and hue.
    const std::array<qint64, 5> values{counts.present, counts.absent, counts.late, counts.halfDay,
                                       counts.leave};
    const auto statuses = allStatuses<AttendanceStatus>();
    // Five tiles with four gaps of 6. For an inner width of 292 that is 268 / 5 = 53, and the 3
    // pixels lost to rounding stay free at the end of the line.
    const int width = (inner - 4 * 6) / 5;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const QColor color = look::color(statusRow(statuses[i]).hue);
        const QRect box = at({left + int(i) * (width + 6), y, width, tileHeight});
        const QColor ground = look::translucent(color, look::Alpha::wash);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ground);
        painter->drawRoundedRect(QRectF(box), 8, 8);
        const int figure = attendanceLine(TextRole::figure);
        tile::drawElidedText(painter, QRect(box.left(), box.top() + 6, box.width(), figure),
                             Qt::AlignCenter, QString::number(values[i]),
                             look::font(TextRole::figure), color);
        tile::drawElidedText(painter,
                             QRect(box.left() + 2, box.top() + 6 + figure, box.width() - 4,
                                   attendanceLine(TextRole::fine)),
                             Qt::AlignCenter, statusLabel(statuses[i]), look::font(TextRole::fine),
                             color);
    }
    painter->restore();
}
