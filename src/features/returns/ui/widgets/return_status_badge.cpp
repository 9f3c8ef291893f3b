/*
 * Maps a return's stored status text to a label and hue, and builds the pill that shows the pair.
 * The badge takes both from the same lookup, so its wording and colour cannot disagree.
 */
#include "features/returns/ui/widgets/return_status_badge.h"

#include "features/returns/ui/return_texts.h"
#include "shared/theme/look.h"

#include <QLabel>

ReturnStatusLook returnStatusLook(const QString& status) {
    const ReturnTexts& texts = ReturnTexts::current();
    if (status == QLatin1String("draft"))
        return {texts.draft, Hue::amber};
    if (status == QLatin1String("approved"))
        return {texts.approved, Hue::green};
    if (status == QLatin1String("reversed"))
        return {texts.reversed, Hue::red};
    return {status, Hue::slate};
}

QLabel* makeReturnStatusBadge(const QString& status, QWidget* parent) {
    const ReturnStatusLook shown = returnStatusLook(status);
    auto* badge = new QLabel(shown.label, parent);
    badge->setObjectName(QStringLiteral("returnStatusBadge"));
    // An unknown status reaches the label as stored; plain text keeps QLabel from reading markup
    // in it.
    badge->setTextFormat(Qt::PlainText);
    // Keeps the pill at its size hint when a layout has room to spare.
    badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    look::setComponent(badge, look::Component::pill);
    look::setHue(badge, shown.hue);
    look::setTextRole(badge, TextRole::tag);
    return badge;
}
