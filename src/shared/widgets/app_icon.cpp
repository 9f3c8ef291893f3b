/*
 * Turns an icon name into a drawn picture through one shared table of SVG fragments. appIconPixmap
 * looks the name up, has svgFor wrap the fragment into a whole document in the wanted colour,
 * renders it and keeps the result in Qt's process-wide pixmap cache. appIcon draws nothing: it
 * wraps an OutlineIconEngine, which holds the name, colour and weight and goes back to
 * appIconPixmap once a size and pixel ratio are known. Both entry points check the table first, so
 * unknown names end there.
 */
#include "shared/widgets/app_icon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

namespace {

// Outlines on a 24 by 24 grid, stroked in the icon's colour.
const QHash<QString, QString>& outlines() {
    // Built on the first call and kept for the life of the program. The reference matters:
    // appIconPixmap compares an iterator from one call with the end from another, which only works
    // while both reach the same hash. A value is a bare fragment with no svg root, since svgFor
    // supplies that together with the stroke. Lines need to stay half a stroke width inside the 0
    // to 24 grid, or the pixmap's edge cuts them. A tiny segment such as h.01 makes a dot, as the
    // round caps give it its visible size.
    static const QHash<QString, QString> shapes{
        {"dashboard",
         R"(<rect x="3" y="3" width="7" height="9" rx="1.5"/><rect x="14" y="3" width="7" height="5" rx="1.5"/><rect x="14" y="12" width="7" height="9" rx="1.5"/><rect x="3" y="16" width="7" height="5" rx="1.5"/>)"},
        {"receipt", R"(<path d="M6 2h12v20l-3-2-3 2-3-2-3 2z"/><path d="M9 7h6M9 11h6M9 15h4"/>)"},
        {"bank",
         R"(<path d="M3 9l9-5 9 5z"/><path d="M5 10v8M9.5 10v8M14.5 10v8M19 10v8M3 21h18"/>)"},
        {"inventory",
         R"(<rect x="3" y="4" width="18" height="5" rx="1"/><path d="M5 9v11h14V9"/><path d="M10 13h4"/>)"},
        {"contacts",
         R"(<rect x="4" y="3" width="16" height="18" rx="2"/><circle cx="12" cy="10" r="3"/><path d="M7.5 17c1-2.5 8-2.5 9 0"/>)"},
        {"long-receipt",
         R"(<path d="M7 2h10v20l-2.5-1.5L12 22l-2.5-1.5L7 22z"/><path d="M9.5 6h5M9.5 10h5M9.5 14h5"/>)"},
        {"cart",
         R"(<path d="M2 3h3l2.5 12h11L21 7H6.5"/><circle cx="9" cy="19.5" r="1.5"/><circle cx="17" cy="19.5" r="1.5"/>)"},
        {"report",
         R"(<rect x="3" y="3" width="18" height="18" rx="2"/><path d="M8 17v-5M12 17V8M16 17v-3"/>)"},
        {"checklist",
         R"(<path d="M3 6l2 2 3-3M3 13l2 2 3-3"/><path d="M11 7h10M11 14h10M11 20h10"/>)"},
        {"badge",
         R"(<rect x="4" y="6" width="16" height="15" rx="2"/><path d="M10 3h4v5h-4z"/><circle cx="12" cy="13" r="2.5"/><path d="M8 18.5c1-1.8 7-1.8 8 0"/>)"},
        {"building",
         R"(<rect x="5" y="3" width="14" height="18" rx="1"/><path d="M9 7h2M13 7h2M9 11h2M13 11h2M9 15h2M13 15h2M11 21v-3h2v3"/>)"},
        {"handshake",
         R"(<path d="M2 12l4-4 4 2 4-2 4 0 4 4"/><path d="M6 12l5 5c1 1 2 1 3 0l4-4"/><path d="M10 14l2 2M12 12l2 2"/>)"},
        {"currency", R"(<path d="M4 8h13l-3-3M20 16H7l3 3"/>)"},
        {"percent",
         R"(<circle cx="7" cy="7" r="2.5"/><circle cx="17" cy="17" r="2.5"/><path d="M19 5L5 19"/>)"},
        {"people",
         R"(<circle cx="9" cy="8" r="3.5"/><path d="M2.5 20c1-4 12-4 13 0"/><circle cx="17" cy="9" r="2.5"/><path d="M17 14c2.5 0 4.3 1.4 4.5 4"/>)"},
        {"tools", R"(<path d="M14 6a4 4 0 0 0 5 5l-9 9a2 2 0 0 1-3-3l9-9a4 4 0 0 1-2-2z"/>)"},
        {"gear",
         R"(<circle cx="12" cy="12" r="3"/><path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1"/>)"},
        {"pos",
         R"(<rect x="3" y="4" width="18" height="12" rx="2"/><path d="M8 20h8M12 16v4M7 9h4"/>)"},
        {"logout", R"(<path d="M14 4H5v16h9"/><path d="M10 12h11M17 8l4 4-4 4"/>)"},
        {"sync",
         R"(<path d="M20 12a8 8 0 0 1-14 5M4 12a8 8 0 0 1 14-5"/><path d="M18 3v4h-4M6 21v-4h4"/>)"},
        {"cloud-done",
         R"(<path d="M7 18a4.5 4.5 0 0 1-.5-9A6 6 0 0 1 18 9a4.5 4.5 0 0 1 0 9z"/><path d="M9 13.5l2 2 4-4"/>)"},
        {"globe",
         R"(<circle cx="12" cy="12" r="9"/><ellipse cx="12" cy="12" rx="4" ry="9"/><path d="M3 12h18"/>)"},
        {"server",
         R"(<rect x="3" y="4" width="18" height="7" rx="1.5"/><rect x="3" y="13" width="18" height="7" rx="1.5"/><path d="M7 7.5h.01M7 16.5h.01"/>)"},
        {"person", R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c1.5-5 14.5-5 16 0"/>)"},
        {"lock",
         R"(<rect x="5" y="10" width="14" height="11" rx="2"/><path d="M8 10V7a4 4 0 0 1 8 0v3"/>)"},
        {"eye",
         R"(<path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/>)"},
        {"eye-off",
         R"(<path d="M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/><path d="M3 3l18 18"/>)"},
        {"email", R"(<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3 7l9 6 9-6"/>)"},
        {"store", R"(<path d="M3 9l2-5h14l2 5z"/><path d="M5 9v11h14V9M10 20v-5h4v5"/>)"},
        {"link",
         R"(<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1"/><path d="M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"/>)"},
        {"grid",
         R"(<rect x="4" y="4" width="6" height="6" rx="1"/><rect x="14" y="4" width="6" height="6" rx="1"/><rect x="4" y="14" width="6" height="6" rx="1"/><rect x="14" y="14" width="6" height="6" rx="1"/>)"},
        {"error", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v6M12 16.5v.5"/>)"},
        {"warning", R"(<path d="M12 3l10 18H2z"/><path d="M12 10v5M12 18v.5"/>)"},
        {"check-circle", R"(<circle cx="12" cy="12" r="9"/><path d="M8 12l3 3 5-6"/>)"},
        {"cancel", R"(<circle cx="12" cy="12" r="9"/><path d="M9 9l6 6M15 9l-6 6"/>)"},
        {"close", R"(<path d="M6 6l12 12M18 6L6 18"/>)"},
        {"search", R"(<circle cx="11" cy="11" r="6.5"/><path d="M16 16l5 5"/>)"},
        {"language",
         R"(<circle cx="12" cy="12" r="9"/><ellipse cx="12" cy="12" rx="4" ry="9"/><path d="M3 12h18"/>)"},
        {"wifi-off",
         R"(<path d="M2 8.5a15 15 0 0 1 6-3M22 8.5a15 15 0 0 0-8.5-3.9M5 12a10 10 0 0 1 3.5-2.2M19 12a10 10 0 0 0-2-1.5M8.5 15.5a5 5 0 0 1 7 0M12 19.5v.5M3 3l18 18"/>)"},
        {"devices",
         R"(<rect x="2" y="5" width="13" height="10" rx="1.5"/><path d="M5 19h7"/><rect x="17" y="8" width="5" height="11" rx="1"/>)"},
        {"category",
         R"(<path d="M12 3l4 7H8z"/><circle cx="17" cy="17" r="3.5"/><rect x="3.5" y="13.5" width="7" height="7" rx="1"/>)"},
        {"watermark", R"(<path d="M4 4h16v16H4z"/><path d="M7 9l2.5 7L12 10l2.5 6L17 9"/>)"},
        {"ruler",
         R"(<rect x="2" y="8" width="20" height="8" rx="1.5"/><path d="M6 8v3M10 8v4M14 8v3M18 8v4"/>)"},
        {"assignment-return",
         R"(<rect x="4" y="4" width="16" height="17" rx="2"/><path d="M9 2h6v4H9z"/><path d="M15 13H9M11.5 10.5L9 13l2.5 2.5"/>)"},
        {"assignment-return-alt",
         R"(<rect x="4" y="4" width="16" height="17" rx="2"/><path d="M9 2h6v4H9z"/><path d="M9 13h6M12.5 10.5L15 13l-2.5 2.5"/>)"},
        {"warehouse", R"(<path d="M2 9l10-5 10 5v11H2z"/><path d="M6 20v-7h12v7M6 16h12"/>)"},
        {"check", R"(<path d="M5 12l5 5 9-10"/>)"},
        {"camera",
         R"(<path d="M3 8a2 2 0 0 1 2-2h2.5l1.5-2h6l1.5 2H19a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/><circle cx="12" cy="13" r="3.5"/>)"},
        {"camera-off",
         R"(<path d="M3 8a2 2 0 0 1 2-2h2.5l1.5-2h6l1.5 2H19a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/><circle cx="12" cy="13" r="3.5"/><path d="M3 3l18 18"/>)"},
        {"layers", R"(<path d="M12 3l9 5-9 5-9-5z"/><path d="M3 13l9 5 9-5"/>)"},
        {"print",
         R"(<path d="M7 9V3h10v6"/><rect x="3" y="9" width="18" height="8" rx="2"/><path d="M7 14h10v7H7z"/>)"},
        {"bluetooth", R"(<path d="M7 7l10 10-5 4V3l5 4L7 17"/>)"},
        {"document", R"(<path d="M6 2h8l5 5v15H6z"/><path d="M14 2v5h5M9 12h7M9 16h7"/>)"},
        {"upload", R"(<path d="M12 16V4M7 9l5-5 5 5"/><path d="M4 15v5h16v-5"/>)"},
        {"download", R"(<path d="M12 4v12M7 11l5 5 5-5"/><path d="M4 15v5h16v-5"/>)"},
        {"file-download",
         R"(<path d="M6 2h8l5 5v15H6z"/><path d="M14 2v5h5M12.5 10v7M9.5 14l3 3 3-3"/>)"},
        {"share",
         R"(<circle cx="18" cy="5" r="2.5"/><circle cx="6" cy="12" r="2.5"/><circle cx="18" cy="19" r="2.5"/><path d="M8.2 10.8l7.6-4.4M8.2 13.2l7.6 4.4"/>)"},
        {"more-vert",
         R"(<circle cx="12" cy="5" r="1.2"/><circle cx="12" cy="12" r="1.2"/><circle cx="12" cy="19" r="1.2"/>)"},
        {"image",
         R"(<rect x="3" y="4" width="18" height="16" rx="2"/><circle cx="9" cy="10" r="2"/><path d="M3 18l5-5 4 4 3-3 6 6"/>)"},
        {"calendar",
         R"(<rect x="3" y="5" width="18" height="16" rx="2"/><path d="M3 10h18M8 3v4M16 3v4"/>)"},
        {"numbers", R"(<path d="M9 3L7 21M17 3l-2 18M4 8h17M3 16h17"/>)"},
        {"card", R"(<rect x="2" y="5" width="20" height="14" rx="2"/><path d="M2 10h20M6 15h4"/>)"},
        {"chevron", R"(<path d="M9 5l7 7-7 7"/>)"},
        {"chevron-back", R"(<path d="M15 5l-7 7 7 7"/>)"},
        {"check-circle", R"(<circle cx="12" cy="12" r="9"/><path d="M8 12l3 3 5-6"/>)"},
        {"history",
         R"(<path d="M4 12a8 8 0 1 0 2.3-5.7"/><path d="M4 4v4h4"/><path d="M12 8v4l3 2"/>)"},
        {"refresh", R"(<path d="M20 12a8 8 0 1 1-2.3-5.7"/><path d="M20 4v4h-4"/>)"},
        {"archive",
         R"(<rect x="3" y="4" width="18" height="4" rx="1"/><path d="M5 8v11h14V8M10 12h4"/>)"},
        {"cloud-download",
         R"(<path d="M7 18a4.5 4.5 0 0 1-.5-9A6 6 0 0 1 18 9a4.5 4.5 0 0 1 0 9h-1"/><path d="M12 11v9M9 17l3 3 3-3"/>)"},
        {"cloud-upload",
         R"(<path d="M7 18a4.5 4.5 0 0 1-.5-9A6 6 0 0 1 18 9a4.5 4.5 0 0 1 0 9h-1"/><path d="M12 20v-9M9 14l3-3 3 3"/>)"},
        {"add", R"(<path d="M12 5v14M5 12h14"/>)"},
        {"delete", R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6"/>)"},
        {"folder",
         R"(<path d="M3 6a1 1 0 0 1 1-1h5l2 2h9a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1z"/>)"},
        {"chevron-right", R"(<path d="M9 5l7 7-7 7"/>)"},
        {"chevron-left", R"(<path d="M15 5l-7 7 7 7"/>)"},
        {"chevron-down", R"(<path d="M5 9l7 7 7-7"/>)"},
        {"swap", R"(<path d="M4 8h14M14 4l4 4-4 4M20 16H6M10 12l-4 4 4 4"/>)"},
        {"phone",
         R"(<path d="M5 3h4l2 5-2.5 1.5a11 11 0 0 0 6 6L16 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 5a2 2 0 0 1 2-2z"/>)"},
        {"location",
         R"(<path d="M12 21s-7-6.2-7-11.5a7 7 0 0 1 14 0C19 14.8 12 21 12 21z"/><circle cx="12" cy="9.5" r="2.5"/>)"},
        {"wallet",
         R"(<rect x="3" y="6" width="18" height="14" rx="2"/><path d="M3 10h18M16 15h2M6 6l9-3 1 3"/>)"},
        {"payments",
         R"(<rect x="2" y="6" width="16" height="11" rx="1.5"/><circle cx="10" cy="11.5" r="2.5"/><path d="M6 20h15V9"/>)"},
        {"arrow-up", R"(<path d="M12 20V4M5 11l7-7 7 7"/>)"},
        {"arrow-down", R"(<path d="M12 4v16M5 13l7 7 7-7"/>)"},
        {"arrow-back", R"(<path d="M20 12H4M11 5l-7 7 7 7"/>)"},
        {"arrow-forward", R"(<path d="M4 12h16M13 5l7 7-7 7"/>)"},
        {"edit", R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13 7l4 4"/>)"},
        {"date-range",
         R"(<rect x="3" y="5" width="18" height="16" rx="2"/><path d="M3 10h18M8 3v4M16 3v4M7 14h4M13 17h4"/>)"},
        {"minus", R"(<path d="M5 12h14"/>)"},
        {"chevron-up", R"(<path d="M5 15l7-7 7 7"/>)"},
        {"qr-scan",
         R"(<path d="M3 8V4h4M17 4h4v4M21 16v4h-4M7 20H3v-4"/><rect x="7" y="7" width="4" height="4"/><rect x="13" y="13" width="4" height="4"/><path d="M13 7h4v3M7 13v4h3"/>)"},
        {"layers", R"(<path d="M12 3l9 5-9 5-9-5z"/><path d="M3 13l9 5 9-5"/>)"},
        {"layers-clear",
         R"(<path d="M12 3l9 5-9 5-9-5z"/><path d="M3 13l9 5 9-5"/><path d="M3 3l18 18"/>)"},
        {"tag", R"(<path d="M3 12V4h8l10 10-8 8z"/><circle cx="7.5" cy="8.5" r="1.5"/>)"},
        {"credit-card",
         R"(<rect x="2" y="5" width="20" height="14" rx="2"/><path d="M2 10h20M6 15h4"/>)"},
        {"cart-remove",
         R"(<path d="M2 3h3l2.5 12h11L21 7H6.5"/><circle cx="9" cy="19.5" r="1.5"/><circle cx="17" cy="19.5" r="1.5"/><path d="M11 10h6"/>)"},
        {"cart-checkout",
         R"(<path d="M2 3h3l2.5 12h11L21 7H6.5"/><circle cx="9" cy="19.5" r="1.5"/><circle cx="17" cy="19.5" r="1.5"/><path d="M10.5 11l2 2 3.5-4"/>)"},
        {"truck",
         R"(<path d="M2 6h12v10H2zM14 10h4l3 3v3h-7"/><circle cx="6" cy="18" r="2"/><circle cx="17" cy="18" r="2"/>)"},
        {"layers", R"(<path d="M12 3l9 5-9 5-9-5z"/><path d="M3 12.5l9 5 9-5M3 17l9 5 9-5"/>)"},
        {"balance",
         R"(<path d="M12 3v18M7 21h10M4 7h16"/><path d="M6 7l-3 7a3 3 0 0 0 6 0zM18 7l-3 7a3 3 0 0 0 6 0z"/>)"},
        {"trend-up", R"(<path d="M3 17l6-6 4 4 8-8"/><path d="M15 7h6v6"/>)"},
        {"trend-down", R"(<path d="M3 7l6 6 4-4 8 8"/><path d="M15 17h6v-6"/>)"},
        {"clock", R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3 3"/>)"},
        {"bar-chart", R"(<path d="M4 20h16M6 20v-7M11 20V6M16 20v-10"/>)"},
        {"leaderboard", R"(<path d="M3 20h18M5 20v-6h4v6M10 20V8h4v12M15 20v-9h4v9"/>)"},
        {"savings",
         R"(<path d="M4 11a7 6 0 0 1 13-2h2v4l-2 1v3h-3v-2H9v2H6v-3a6 6 0 0 1-2-3z"/><circle cx="14" cy="10" r="0.5"/>)"},
        {"shield", R"(<path d="M12 3l8 3v6c0 4.5-3.4 8-8 9-4.6-1-8-4.5-8-9V6z"/>)"},
        {"light-mode", R"(<circle cx="12" cy="12" r="4"/><path d="M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"/>)"},
        {"dark-mode", R"(<path d="M20 14.5A8 8 0 0 1 9.5 4 8 8 0 1 0 20 14.5z"/>)"},
        {"auto-mode",
         R"(<circle cx="12" cy="12" r="9"/><path d="M12 3v18"/><path d="M12 7a5 5 0 0 1 0 10"/>)"},
        {"info", R"(<circle cx="12" cy="12" r="9"/><path d="M12 11v6M12 7.5h.01"/>)"},
        {"tune",
         R"(<path d="M4 6h10M18 6h2M4 12h4M12 12h8M4 18h12M20 18h0"/><circle cx="16" cy="6" r="2"/><circle cx="10" cy="12" r="2"/><circle cx="18" cy="18" r="2"/>)"},
    };
    return shapes;
}

QString svgFor(const QString& shape, const QColor& color, bool filled) {
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" )"
                          R"(fill="none" stroke="%1" stroke-width="%2" stroke-linecap="round" )"
                          R"(stroke-linejoin="round">%3</svg>)")
        .arg(color.name(), filled ? QStringLiteral("2.4") : QStringLiteral("1.8"), shape);
}

} // namespace

// Gives a square pixmap of `size` logical units a side, or a null one for an unknown name. A cache
// hit returns before any SVG is built; a miss draws, stores and returns the new pixmap. `size` is
// expected to be positive, which scaledPixmap sees to before it calls.
QPixmap appIconPixmap(const QString& name, const QColor& color, int size, bool filled,
                      qreal devicePixelRatio) {
    const auto shape = outlines().constFind(name);
    // Leaving here for unknown names also limits the key below to names from the table, which hold
    // letters and hyphens only. A percent marker in a name would be picked up by the later arg
    // calls.
    if (shape == outlines().constEnd())
        return {};
    // Drawn once per name, colour, size and ratio: a list paints the same
    // icon on every row it shows, and parsing and stroking the outline costs
    // far more than copying the finished pixmap.
    const QString key = QStringLiteral("lumora-icon:%1:%2:%3:%4:%5")
                            .arg(name)
                            .arg(color.name(QColor::HexArgb))
                            .arg(size)
                            .arg(filled ? 1 : 0)
                            .arg(devicePixelRatio);
    // For "bank" in opaque #102030 at size 24, not filled, at ratio 1.5, the key is
    // lumora-icon:bank:#ff102030:24:0:1.5. An input that changes the pixels must be part of it, or
    // one icon would be served in another's look. HexArgb keeps the alpha, so a half-transparent
    // colour gets its own entry.
    QPixmap cached;
    // The cache drops entries to stay within its limit, so an icon drawn before can miss here and
    // is then drawn again.
    if (QPixmapCache::find(key, &cached))
        return cached;
    // The renderer takes SVG contents as bytes; a QString would be read as a file name.
    QSvgRenderer renderer(svgFor(*shape, color, filled).toUtf8());
    // Allocated in device pixels: 24 at ratio 1.5 gives 36 by 36. Setting the ratio before the
    // painter is opened lets it work in logical units, so the 24 by 24 target below covers all 36
    // pixels. QSize rounds the product, so 17 at 1.25 gives 21 pixels, not 21.25.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined until filled, and the parts without strokes have to
    // show what lies behind.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Brings back the alpha that svgFor left out: a colour with alpha 128 is drawn at about half
    // opacity.
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, QRectF(0, 0, size, size));
    // The painter has to let go of the pixmap before the cache and the caller take their copies of
    // it.
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

namespace {

// Draws the outline at the size and pixel ratio it is asked for, when it is
// first painted: a screen sets many icons it may never show at some sizes,
// and drawing each at every size up front was a large part of making one.
class OutlineIconEngine : public QIconEngine {
public:
    OutlineIconEngine(QString name, QColor color, bool filled)
        : m_name(std::move(name))
        , m_color(color)
        , m_filled(filled) {}

    // QIcon asks for this when a copy of an icon needs an engine of its own, and owns the result.
    // The new engine holds no pixmaps, yet finds those already drawn, since the cache key depends
    // on the values alone.
    QIconEngine* clone() const override { return new OutlineIconEngine(*this); }
    QString key() const override { return QStringLiteral("lumora-outline"); }

    // Icons are square, so the shorter side decides: 40 by 24 gives 24 by 24. scaledPixmap takes
    // the side in the same way; if the two differed, a layout would reserve another size than is
    // drawn.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    // Nominal sizes for callers that ask for a list. They set no limit, as scaledPixmap draws at
    // any positive side.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` counts logical units and `scale` the device pixels in each, so a side of 24 at scale
    // 2 gives 48 by 48 pixels. The icon's state is ignored: on and off look alike. appIconPixmap
    // caches the normal drawing only; a disabled or selected look is made from it again on each
    // call.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int side = std::min(size.width(), size.height());
        // An empty or negative size stops here, before a pixmap without pixels would be painted on
        // and cached.
        if (side <= 0)
            return {};
        QPixmap drawn = appIconPixmap(m_name, m_color, side, m_filled, scale);
        if (mode == QIcon::Normal || mode == QIcon::Active)
            return drawn;
        // Disabled and selected looks come from the style, as for any icon.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }

    // Draws at the pixel ratio of the device painted on, so that the lines stay sharp, and centres
    // the square in `rect`. For a 40 by 24 rect at ratio 1.5 the pixmap is 36 pixels wide, its
    // logical side is 24, and the offset is (40 - 24) / 2 = 8 across and 0 down. An empty rect
    // gives a null pixmap, and nothing is drawn.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = scaledPixmap(rect.size(), mode, state, ratio);
        // Back to logical units, where rounding restores the side asked for: 21 pixels at 1.25 are
        // 16.8, which becomes 17 again.
        const QSize side = drawn.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - side.width()) / 2,
                                                          (rect.height() - side.height()) / 2),
                                  side),
                            drawn);
    }

private:
    QString m_name;
    QColor m_color;
    bool m_filled;
};

} // namespace

// QIcon takes ownership of the engine. The table is checked first because an icon holding this
// engine doesn't count as null, so callers couldn't tell an unknown name by isNull.
QIcon appIcon(const QString& name, const QColor& color, bool filled) {
    if (!outlines().contains(name))
        return {};
    return QIcon(new OutlineIconEngine(name, color, filled));
}
