/*
 * Turns rows of the order list into document cards and paints them, with an amber return panel
 * behind the one being swiped. paint() takes the row from the model by its index, contentOf()
 * turns it into card content through the static lookups for hue, tag and icon, and document_card
 * does the drawing. setSwipe() leaves the row and offset that the next paint() reads; it asks for
 * no repaint itself. The model is held by reference, so it must outlive the delegate.
 */
#include "features/orders/ui/widgets/order_card_delegate.h"

#include "core/data/document_numbers.h"
#include "core/l10n/reading_name.h"
#include "core/utils/formatters.h"
#include "features/orders/data/order_texts.h"
#include "features/orders/providers/order_detail_rules.h"
#include "features/orders/ui/models/order_list_model.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/tile_painting.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

OrderCardDelegate::OrderCardDelegate(const OrderListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

document_card::Content OrderCardDelegate::contentOf(const OrderListRow& row,
                                                    Qt::LayoutDirection reading) {
    const Order& order = row.order;
    QString when = Formatters::dateTime(order.createdAt, reading);
    // The fraction is dropped before the test: 2.7 items show as 2, and 0.5 becomes 0, which
    // leaves the count out.
    const qint64 count = qint64(std::trunc(row.figures.itemCount));
    if (count > 0)
        when += QStringLiteral("   ") + OrderTexts::current().itemCount(count);
    StatusLook profit;
    // A profit of exactly 0 leaves this look as constructed, without label or arrow.
    if (row.figures.profit != 0) {
        const bool up = row.figures.profit > 0;
        profit = {Formatters::amount(row.figures.profit), up ? Hue::green : Hue::red,
                  up ? QStringLiteral("arrow-up") : QStringLiteral("arrow-down")};
    }
    // The first product stands where a document's party does.
    const QString product =
        nameInReadingLanguage(row.figures.firstProductName.value_or(QString()),
                              row.figures.firstProductNameAr, reading == Qt::RightToLeft);
    document_card::Content content{
        .icon = paymentIcon(order.paymentMethod),
        .number = QStringLiteral("#") + document_numbers::sale(order),
        .status = statusLookOf(OrderRepository::statusOf(order), order.orderStatus),
        .partyIcon = product.isEmpty() ? QString() : QStringLiteral("inventory"),
        .party = product,
        .date = when,
        .amount = Formatters::amount(order.orderAmount),
        .tag = sourceTag(order.source),
        .boxHue = sourceHue(order.source),
        .amountNote = profit};
    // Under the amount, in place of its profit: the server did not accept it.
    if (row.refused) {
        // Set after the content is built, so red replaces the source's hue and the mark replaces
        // the profit, while the source's tag and the order's status stay.
        content.boxHue = Hue::red;
        content.amountNote = {OrderTexts::current().notAcceptedMark, Hue::red,
                              QStringLiteral("error")};
    }
    return content;
}

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return document_card::sizeHint(cardGap);
}

// Compared in lower case, so "POS_Web" is violet too; "pos", an empty source and an unknown one
// all end in green.
Hue OrderCardDelegate::sourceHue(const QString& source) {
    const QString key = source.toLower();
    if (key == QLatin1String("pos_mobile"))
        return Hue::blue;
    if (key == QLatin1String("pos_web"))
        return Hue::violet;
    if (key == QLatin1String("online_store") || key == QLatin1String("online"))
        return Hue::amber;
    return Hue::green;
}

StatusLook OrderCardDelegate::sourceTag(const QString& source) {
    // Tested on the stored text, before lower-casing: "POS" passes this line, matches no key below
    // and gets a slate pill reading "POS".
    if (source.isEmpty() || source == QLatin1String("pos"))
        return {};
    const OrderTexts& texts = OrderTexts::current();
    const QString key = source.toLower();
    if (key == QLatin1String("pos_mobile"))
        return {texts.sourceMobile, Hue::blue};
    if (key == QLatin1String("pos_web"))
        return {texts.sourceWeb, Hue::violet};
    if (key == QLatin1String("online_store") || key == QLatin1String("online"))
        return {texts.sourceOnline, Hue::slate};
    return {source, Hue::slate};
}

// Unlike the sources, methods are compared as stored: "Cash" gets the receipt icon, as any unknown
// method does.
QString OrderCardDelegate::paymentIcon(const QString& method) {
    if (method == QLatin1String("cash"))
        return QStringLiteral("payments");
    if (method == QLatin1String("card"))
        return QStringLiteral("credit-card");
    if (method == QLatin1String("bank_transfer"))
        return QStringLiteral("bank");
    return QStringLiteral("receipt");
}

void OrderCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // rowAt() is only asked for a row the model holds now.
    if (!index.isValid() || index.row() >= m_model.rowCount())
        return;
    // A copy, because the card moves while option.rect must keep the place where the panel is
    // drawn.
    QStyleOptionViewItem card = option;
    // An empty m_swipeRow equals no row, so without a swipe the card stays in place.
    if (m_swipeRow == index.row() && m_swipeOffset > 0) {
        // Painted first so that the card covers it, and as high as the card alone, since
        // sizeHint() also asks for cardGap.
        paintReturnPanel(
            painter,
            QRect(option.rect.topLeft(), QSize(option.rect.width(), document_card::height())),
            option.direction);
        // With an offset of 40 the card moves 40 pixels left in a left-to-right layout and 40
        // right otherwise, uncovering the panel at the end edge.
        card.rect.translate(option.direction == Qt::LeftToRight ? -m_swipeOffset : m_swipeOffset,
                            0);
    }
    document_card::paint(painter, card, contentOf(m_model.rowAt(index.row()), option.direction));
}

// A negative offset is kept as 0, which paint() takes as no swipe.
void OrderCardDelegate::setSwipe(std::optional<int> row, int offset) {
    m_swipeRow = row;
    m_swipeOffset = std::max(0, offset);
}

void OrderCardDelegate::paintReturnPanel(QPainter* painter, const QRect& card,
                                         Qt::LayoutDirection direction) {
    const ShellColors& colors = ShellColors::current();
    // The same painter draws the card next, so the antialiasing hint set here must not outlive the
    // panel.
    painter->save();
    QPainterPath panel;
    panel.addRoundedRect(QRectF(card), 16, 16);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(panel, colors.amber.solid);
    const QFont bold = look::font(TextRole::label);
    const QString label = OrderTexts::current().salesReturns;
    const int labelWidth = QFontMetrics(bold).horizontalAdvance(label) + 2;
    constexpr int panelPadding = 24;
    constexpr int panelIcon = 22;
    // Measured back from the right edge, then handed to tile::placed with the direction. For a
    // card at x 0, 400 wide, right() is 399 and this is 375; a labelWidth of 82 starts the text at
    // 293 and the icon at 263, leaving 8 pixels between them.
    const int right = card.right() - panelPadding;
    const QRect text(right - labelWidth, card.top(), labelWidth, card.height());
    const QRect icon(text.left() - 8 - panelIcon, card.center().y() - panelIcon / 2, panelIcon,
                     panelIcon);
    tile::drawIcon(painter, tile::placed(direction, card, icon),
                   QStringLiteral("assignment-return"), colors.onPrimary);
    tile::drawElidedText(painter, tile::placed(direction, card, text), Qt::AlignCenter, label, bold,
                         colors.onPrimary);
    painter->restore();
}
