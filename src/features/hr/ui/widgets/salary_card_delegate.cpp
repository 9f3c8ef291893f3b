/*
 * Paints each salary row as a card and turns a left-button release on it into a menu or an edit
 * request. sizeHint reserves the height that paint then fills from the top down, so the two must
 * change together. Positions are worked out left to right and go through tile::placed for the
 * layout direction. menuRect serves both the drawing and the hit test, which keeps the tappable
 * area on the icon. The gap under a card is part of the row's rectangle and is cut off before
 * drawing.
 */
#include "features/hr/ui/widgets/salary_card_delegate.h"

#include "core/utils/formatters.h"
#include "features/hr/data/hr_texts.h"
#include "features/hr/data/salary_repository.h"
#include "features/hr/providers/salary_form.h"
#include "features/hr/ui/widgets/hr_list_model.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/widgets/status_pill.h"
#include "shared/widgets/tile_painting.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int salaryPadding = 14;
constexpr int salaryAvatar = 40;
constexpr int menuSize = 32;

// The cast is unchecked, so the index must come straight from a HrListModel<SalaryWithEmployee>;
// the index of a proxy model would be undefined behaviour here.
const SalaryWithEmployee& salaryRowAt(const QModelIndex& index) {
    return static_cast<const HrListModel<SalaryWithEmployee>*>(index.model())->rowAt(index.row());
}

int salaryLine(TextRole role) {
    return QFontMetrics(look::font(role)).height();
}

} // namespace

// Adds up the steps paint takes down the card: 14 + 40 + 10 + 1 + 10 + 2 + 14 = 91, plus one fine
// and one label line, then the gap of 10 below it.
QSize SalaryCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    const int height = salaryPadding + salaryAvatar + 10 + 1 + 10 + salaryLine(TextRole::fine) + 2 +
                       salaryLine(TextRole::label) + salaryPadding;
    return {320, height + gap};
}

// Expects the whole row rectangle, gap included. QRect::right() is left + width - 1, hence the +
// 1: a 320 wide card at 0 gives 319 - 14 - 32 + 1 = 274, which leaves 14 free after the button. It
// starts 4 below the avatar's top, so both share one centre line.
QRect SalaryCardDelegate::menuRect(const QRect& rect, Qt::LayoutDirection direction) {
    const QRect card = rect.adjusted(0, 0, 0, -gap);
    const QRect logical(card.right() - salaryPadding - menuSize + 1,
                        card.top() + salaryPadding + (salaryAvatar - menuSize) / 2, menuSize,
                        menuSize);
    return tile::placed(direction, card, logical);
}

void SalaryCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const HrTexts& texts = HrTexts::current();
    const SalaryWithEmployee& row = salaryRowAt(index);
    const EmployeeSalary& salary = row.salary;
    const Qt::LayoutDirection direction = option.direction;
    // The font, pen and render hint set below would otherwise carry over to whatever is painted
    // next with the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, 0, 0, -gap);
    tile::paintCard(painter, card, tile::rowCard(option.state & QStyle::State_MouseOver));
    const auto at = [&](const QRect& logical) { return tile::placed(direction, card, logical); };
    const int left = card.left() + salaryPadding;
    const int inner = card.width() - 2 * salaryPadding;
    int y = card.top() + salaryPadding;

    const QRect avatar = at({left, y, salaryAvatar, salaryAvatar});
    const QColor primary = look::color(look::Tone::primary);
    tile::paintDisc(painter, avatar, primary, look::Alpha::badge);
    painter->setFont(look::font(TextRole::label));
    painter->setPen(primary);
    // Trimmed so that a leading space is not taken for the initial; a blank name shows "?"
    // instead.
    const QString name = row.employeeName.trimmed();
    painter->drawText(avatar, Qt::AlignCenter,
                      name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());

    const StatusLook badge = salary.active ? StatusLook{texts.active, Hue::green, {}}
                                           : StatusLook{texts.inactive, Hue::red, {}};
    const QSize pill = status_pill::sizeFor(badge, status_pill::Size::small);
    const int textLeft = left + salaryAvatar + 12;
    const int endWidth = pill.width() + 8 + menuSize;
    // With a 320 wide card and a 60 wide pill, inner is 292 and endWidth 100, so the text gets 292
    // - 40 - 12 - 100 - 8 = 132 and is elided 8 before the pill.
    const int textWidth = inner - salaryAvatar - 12 - endWidth - 8;
    const Qt::Alignment start = tile::startAlignment(direction) | Qt::AlignVCenter;
    tile::drawElidedText(painter, at({textLeft, y, textWidth, salaryAvatar / 2}), start,
                         row.employeeName, look::font(TextRole::label),
                         look::color(look::Tone::normal));
    tile::drawElidedText(painter, at({textLeft, y + salaryAvatar / 2, textWidth, salaryAvatar / 2}),
                         start, HrTexts::current().frequencyLabel(salary.paymentFrequency),
                         look::font(TextRole::caption), look::color(look::Tone::muted));
    status_pill::paint(*painter, at({left + inner - endWidth, y, pill.width(), salaryAvatar}),
                       badge, status_pill::Size::small);
    // menuRect has already applied the direction, so its result must not go through `at` a second
    // time.
    tile::drawIcon(painter, menuRect(option.rect, direction).adjusted(6, 6, -6, -6),
                   QStringLiteral("more-vert"), look::color(look::Tone::muted));
    y += salaryAvatar + 10;
    painter->setPen(look::color(look::Tone::faint));
    const QRect rule = at({left, y, inner, 1});
    painter->drawLine(rule.topLeft(), rule.topRight());
    y += 11;

    // Worked out at each paint: a base of 5000 with allowances of 500 and deductions of 200 shows
    // 5300.
    const double net = salary.baseSalary + salary.allowances - salary.deductions;
    const QStringList captions{texts.baseSalary, texts.allowances, texts.deductions,
                               texts.netSalary};
    const QStringList values{Formatters::amount(salary.baseSalary),
                             Formatters::amount(salary.allowances),
                             Formatters::amount(salary.deductions), Formatters::amount(net)};
    // captions and values are parallel lists whose index 3, the net, is emphasised below. An inner
    // width of 292 gives columns of 73, with 67 for the text and 6 of space.
    const int column = inner / 4;
    for (int i = 0; i < 4; ++i) {
        const int x = left + i * column;
        tile::drawElidedText(painter, at({x, y, column - 6, salaryLine(TextRole::fine)}), start,
                             captions[i], look::font(TextRole::fine),
                             look::color(look::Tone::muted));
        tile::drawElidedText(
            painter,
            at({x, y + salaryLine(TextRole::fine) + 2, column - 6, salaryLine(TextRole::label)}),
            start, values[i], look::font(i == 3 ? TextRole::label : TextRole::body),
            look::color(i == 3 ? look::Tone::primary : look::Tone::normal));
    }
    painter->restore();
}

bool SalaryCardDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The type is tested first because the cast to QMouseEvent holds only for mouse events.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    if (menuRect(option.rect, option.direction).contains(mouse->position().toPoint()))
        emit menuRequested(index.row(), mouse->globalPosition().toPoint());
    else
        emit editRequested(index.row());
    return true;
}
