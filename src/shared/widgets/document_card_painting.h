#pragma once

#include "shared/widgets/status_pill.h"

#include <QRect>
#include <QString>

#include <optional>

class QPainter;
class QStyleOptionViewItem;

// The card of a business document in a list: a square box on the status's
// hue with the kind's icon, the number with its status pill, the party
// (an icon and its name), the date, and the amount at the end. A document's
// delegate only says what its card shows (DocumentCardContent); where each
// part goes (partsOf) and how it is painted (paint) are the same for every
// kind.
namespace document_card {

struct Content {
    // The kind's icon in the box ("receipt").
    QString icon;
    QString number;
    StatusLook status;
    // The party's icon and name; a name keeps its own direction. Without an
    // icon the name starts the line.
    QString partyIcon = QStringLiteral("person");
    QString party{};
    QString date{};
    QString amount{};
    // What a kind shows beyond these, each left out when empty or none: a
    // second pill after the status (where a sales order came from; left out
    // on a card too narrow for it beside the number), the
    // box's hue when it is not the status's, and a figure under the amount
    // in its hue after its icon (a sales order's profit).
    StatusLook tag{};
    std::optional<Hue> boxHue{};
    StatusLook amountNote{};
    // The number is words (a payroll's month), set in the reading font.
    bool titleInWords = false;
};

// Where the parts of a card go, in view coordinates, placed by the view's
// direction.
struct Parts {
    QRect card;
    QRect box;
    QRect icon;
    QRect number;
    QRect status;
    QRect tag;
    QRect partyIcon;
    QRect party;
    QRect date;
    QRect amount;
    QRect noteIcon;
    QRect note;
};

// As tall as its three lines in the type scale in force, and at least the box.
int height();
// The card's size in a list whose rows are `gap` apart.
QSize sizeHint(int gap);
Parts partsOf(const QRect& row, Qt::LayoutDirection direction, const Content& content);
// Paints the card in `option.rect` (its top `height()` pixels), hovered or
// selected when the option says so.
void paint(QPainter* painter, const QStyleOptionViewItem& option, const Content& content);

} // namespace document_card
