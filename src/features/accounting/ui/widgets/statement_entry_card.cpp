/*
 * Draws statement lines as list rows and holds those lines for the view, reading further pages
 * when the view asks. The model hands a whole StatementEntry out under EntryRole; the delegate
 * turns it into a Look, which settles texts, side and hues, and then lays that out around the
 * row's centre. Sizing and painting use the same fonts and gaps, so a change to one has to be made
 * in the other. Pages arrive asynchronously, and a generation counter ties each read to the set of
 * lines it was started for.
 */
#include "features/accounting/ui/widgets/statement_entry_card.h"

#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/accounting/data/accounting_texts.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/status_pill.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int entryPadding = 12;
constexpr int iconBox = 40;
constexpr int lineGap = 3;
constexpr int entryTrailingWidth = 130;

struct VoucherKind {
    const char* type;
    QString AccountingTexts::*title;
    Hue hue;
};

// The codes are in capitals because lookOf compares them with the upper-cased voucher type. Titles
// are pointers to members of AccountingTexts rather than strings, so each is looked up in the
// texts current when a row is drawn.
const VoucherKind voucherKinds[] = {
    {"RV", &AccountingTexts::receipt, Hue::green},
    {"PV", &AccountingTexts::payment, Hue::red},
    {"POS_RV", &AccountingTexts::sale, Hue::violet},
    {"PURCHASE_PV", &AccountingTexts::purchaseInvoice, Hue::amber},
    {"JV", &AccountingTexts::journal, Hue::blue},
    {"CN", &AccountingTexts::creditNote, Hue::green},
    {"DN", &AccountingTexts::debitNote, Hue::red},
};

QFont scaled(const QFont&, TextRole role) {
    return look::font(role);
}

} // namespace

StatementEntryCard::Look StatementEntryCard::lookOf(const StatementEntry& entry) {
    const AccountingTexts& texts = AccountingTexts::current();
    Look shown;
    // This flag picks the amount's source here and the red or green tint and the icon in paint. An
    // entry whose effect is "invoice" counts as debit whatever its debit figure is.
    shown.debit = entry.effect == QStringLiteral("invoice") || entry.debit > 0;
    // An effect amount, when the entry carries one, wins over both sides. Without it the side
    // decides: debit 0 and credit 50 with an effect other than "invoice" shows 50 as a credit.
    const double amount =
        entry.effectAmount ? *entry.effectAmount : (shown.debit ? entry.debit : entry.credit);
    // A stored line beyond the largest amount kept says so; the balance
    // beside it is the one before it, which it left as it was.
    shown.amount = entry.readable ? Formatters::amount(amount) : texts.unreadableAmount;
    shown.balance = Formatters::amount(std::abs(entry.balance));
    shown.badge = entry.voucherType.toUpper();
    // The raw type and slate are the defaults for a type the table lacks. A stored "rv" becomes
    // the badge "RV", matches the first row and takes its title and green; an unlisted "xy" keeps
    // "xy" as title and "XY" as badge.
    shown.title = entry.voucherType;
    shown.badgeHue = Hue::slate;
    for (const VoucherKind& kind : voucherKinds) {
        if (shown.badge == QLatin1String(kind.type)) {
            shown.title = texts.*kind.title;
            shown.badgeHue = kind.hue;
        }
    }
    shown.dateLine = Formatters::date(entry.date) + QStringLiteral("  •  ") + entry.voucherNumber;
    shown.description = entry.description;
    return shown;
}

QSize StatementEntryCard::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    const auto entry = index.data(StatementListModel::EntryRole).value<StatementEntry>();
    const QFontMetrics title(scaled(option.font, TextRole::label));
    const QFontMetrics small(scaled(option.font, TextRole::caption));
    int height = title.height() + lineGap + small.height();
    if (!entry.description.isEmpty())
        height += lineGap + small.height();
    // The icon box sets the least height. With a title 18 high and small text 14 high, the text
    // needs 18 + 3 + 14 = 35, so the row is 40 + 24 = 64; a description adds 17, and 52 + 24 gives
    // 76.
    return {option.rect.width(), std::max(height, iconBox) + 2 * entryPadding};
}

void StatementEntryCard::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto entry = index.data(StatementListModel::EntryRole).value<StatementEntry>();
    const Look shown = lookOf(entry);
    const ShellColors& colors = ShellColors::current();
    const QRect row = option.rect;
    // Rectangles are worked out left to right and mirrored inside the row for right-to-left
    // layouts. In a row 400 wide starting at 0, the icon box at 12 moves to 348, which leaves the
    // same 12 pixels at the other edge.
    const auto place = [&](const QRect& r) { return QStyle::visualRect(option.direction, row, r); };
    const ShellColors::Tint& side = colors.tint(shown.debit ? Hue::red : Hue::green);

    // The painter is shared with the view's other rows, so font, pen, hint and direction changes
    // are undone by the restore at the end. An early return added between the two would leak them.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(option.direction);

    const QRect box =
        place({row.left() + entryPadding, row.center().y() - iconBox / 2, iconBox, iconBox});
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 10, 10);
    painter->fillPath(boxPath, side.background);
    const int iconSize = 22;
    // QRect::center rounds down for an even size, hence the + 1. A box covering 0 to 39 has its
    // centre at 19, and 19 - 11 + 1 = 9 leaves 9 pixels on both sides of the 22 pixel icon.
    painter->drawPixmap(
        box.center().x() - iconSize / 2 + 1, box.center().y() - iconSize / 2 + 1,
        appIconPixmap(shown.debit ? QStringLiteral("receipt") : QStringLiteral("payments"),
                      side.foreground, iconSize, false, painter->device()->devicePixelRatioF()));

    const int textLeft = row.left() + entryPadding + iconBox + entryPadding;
    const int trailingLeft = row.right() - entryPadding - entryTrailingWidth;
    // The text gets what the icon and the fixed amount column leave. In a row 400 wide starting at
    // 0, text begins at 64 and the column at 399 - 12 - 130 = 257, so 257 - 12 - 64 = 181 pixels
    // remain.
    const int textWidth = trailingLeft - entryPadding - textLeft;
    const QFont titleFont = scaled(option.font, TextRole::label);
    const QFont smallFont = scaled(option.font, TextRole::caption);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics smallMetrics(smallFont);
    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeading;
    // Taking the height from sizeHint keeps the text block in step with the row's size. It is at
    // least iconBox, so text shorter than that starts level with the top of the icon box instead
    // of being centred.
    const int contentHeight = sizeHint(option, index).height() - 2 * entryPadding;
    int y = row.center().y() - contentHeight / 2;

    const StatusLook badge{shown.badge, shown.badgeHue};
    const int badgeWidth = status_pill::sizeFor(badge, status_pill::Size::small).width();
    // The badge keeps its full width and the title gives way. With 181 pixels and a badge of 50,
    // the title is cut at 181 - 50 - 8 = 123; the floor of 0 covers rows too narrow for both.
    const QString title = titleMetrics.elidedText(shown.title, Qt::ElideRight,
                                                  std::max(0, textWidth - badgeWidth - 8));
    const int titleWidth = titleMetrics.horizontalAdvance(title);
    painter->setFont(titleFont);
    painter->setPen(colors.textPrimary);
    painter->drawText(place({textLeft, y, titleWidth, titleMetrics.height()}), start, title);
    const int badgeLeft = textLeft + titleWidth + (title.isEmpty() ? 0 : 8);
    status_pill::paint(*painter, place({badgeLeft, y, badgeWidth, titleMetrics.height()}), badge,
                       status_pill::Size::small);
    y += titleMetrics.height() + lineGap;

    painter->setFont(smallFont);
    painter->setPen(colors.textSecondary);
    for (const QString& line : {shown.dateLine, shown.description}) {
        if (line.isEmpty())
            continue;
        drawDataText(*painter, place({textLeft, y, textWidth, smallMetrics.height()}),
                     option.direction, start,
                     smallMetrics.elidedText(line, Qt::ElideRight, textWidth));
        y += smallMetrics.height() + lineGap;
    }

    const Qt::Alignment end = Qt::AlignVCenter | Qt::AlignTrailing;
    const QFont amountFont = scaled(option.font, TextRole::label);
    const QFontMetrics amountMetrics(amountFont);
    const int trailingHeight = amountMetrics.height() + lineGap + smallMetrics.height();
    // The amount and balance are centred as a block of their own, so they stay in the middle
    // whether or not the row has a description.
    int ty = row.center().y() - trailingHeight / 2;
    painter->setFont(amountFont);
    painter->setPen(side.foreground);
    painter->drawText(place({trailingLeft, ty, entryTrailingWidth, amountMetrics.height()}), end,
                      shown.amount);
    ty += amountMetrics.height() + lineGap;
    const QColor faded = look::translucent(colors.textSecondary, look::Alpha::quiet);
    painter->setFont(scaled(option.font, TextRole::fine));
    painter->setPen(faded);
    painter->drawText(place({trailingLeft, ty, entryTrailingWidth, smallMetrics.height()}), end,
                      shown.balance);

    // The thin divider between lines.
    painter->setPen(colors.border);
    // The line is inset equally at both ends, so it needs no mirroring.
    painter->drawLine(row.left() + entryPadding, row.bottom(), row.right() - entryPadding,
                      row.bottom());
    painter->restore();
}

void StatementListModel::setEntries(QList<StatementEntry> entries,
                                    std::optional<StatementCursor> next, PageRead readPage) {
    // A new generation makes callbacks of a read still out return without touching the new lines.
    // Since such a callback no longer clears m_reading, it is cleared here; otherwise the new
    // lines could not fetch.
    ++m_generation;
    m_reading = false;
    beginResetModel();
    m_entries = std::move(entries);
    // A cursor without a reader is dropped, so canFetchMore refuses and fetchMore cannot call an
    // empty function. The test has to come before readPage is moved from.
    m_next = readPage ? next : std::nullopt;
    m_readPage = std::move(readPage);
    endResetModel();
    qCDebug(lcUi) << "statement lines shown:" << m_entries.size();
}

bool StatementListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_next && !m_reading;
}

void StatementListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    const quint64 generation = m_generation;
    // While this is set canFetchMore answers false, so a view that asks again during the read does
    // not start a second one for the same cursor.
    m_reading = true;
    bindTask(
        this, m_readPage(*m_next),
        [this, generation](const StatementPage& page) {
            // A read started in generation 3 that ends after setEntries has moved on to 4 belongs
            // to replaced lines: nothing is added and no signal is sent.
            if (generation != m_generation)
                return;
            m_reading = false;
            // An empty page would give a last row before the first, which beginInsertRows does not
            // accept. With 50 lines held and 20 read, the rows announced are 50 to 69.
            if (!page.entries.isEmpty()) {
                const int first = int(m_entries.size());
                beginInsertRows({}, first, first + int(page.entries.size()) - 1);
                m_entries.append(page.entries);
                endInsertRows();
            }
            m_next = page.next;
            emit pageRead();
        },
        [this, generation](const QString& error) {
            if (generation != m_generation)
                return;
            // m_next is left as it was, so the next fetch asks for the same page.
            m_reading = false;
            qCWarning(lcUi) << "statement page failed:" << error;
            emit pageRead();
        });
}

int StatementListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant StatementListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const StatementEntry& entry = m_entries.at(index.row());
    if (role == EntryRole)
        return QVariant::fromValue(entry);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return entry.voucherNumber;
    return {};
}
