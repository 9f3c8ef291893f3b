#include "features/purchasing/ui/screens/purchase_hub_screen.h"

#include "features/purchasing/ui/purchasing_texts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct HubEntry {
    QString title;
    QString subtitle;
    QString icon;
    // None: the theme's primary.
    std::optional<Hue> hue;
    QString route;
    QString path;
};

TapFrame* hubCard(const HubEntry& entry, QWidget* parent) {
    auto* card = new TapFrame(parent);
    card->setObjectName(QStringLiteral("hub-") + entry.route);
    card->setCursor(Qt::PointingHandCursor);
    card->setAccessibleName(entry.title);
    look::setComponent(card, look::Component::card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* icon = new QLabel(card);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(44, 44);
    if (entry.hue) {
        look::setComponent(icon, look::Component::note);
        look::setHue(icon, *entry.hue);
        look::setIconPixmap(icon, entry.icon, *entry.hue, 24);
    } else {
        look::setComponent(icon, look::Component::iconBadge);
        look::setIconPixmap(icon, entry.icon, look::Tone::primary, 24);
    }
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(entry.title, card);
    title->setTextFormat(Qt::PlainText);
    look::setTextRole(title, TextRole::subheading);
    auto* subtitle = new QLabel(entry.subtitle, card);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    look::setText(subtitle, TextRole::caption, look::Tone::muted);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(card);
    look::setIconPixmap(chevron, QStringLiteral("chevron"), look::Tone::muted, 18);
    row->addWidget(chevron);
    return card;
}

} // namespace

PurchaseHubScreen::PurchaseHubScreen(Router& router, QWidget* parent)
    : QWidget(parent)
    , m_router(router) {
    setObjectName(QStringLiteral("purchaseHubScreen"));
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, texts.purchase);

    const QList<HubEntry> hub{
        {texts.purchaseOrders, texts.purchase, QStringLiteral("receipt"), std::nullopt,
         QStringLiteral("purchase-orders"), QStringLiteral("/purchase-orders")},
        {texts.purchaseInvoices, texts.purchaseInvoicesSubtitle, QStringLiteral("long-receipt"),
         Hue::green, QStringLiteral("purchase-invoice-list"), QStringLiteral("/purchase-invoices")},
        {texts.supplierPayments, texts.supplierPaymentsSubtitle, QStringLiteral("payments"),
         Hue::red, QStringLiteral("supplier-payment-list"), QStringLiteral("/supplier-payments")},
        {texts.supplierDuesReport, texts.supplierDuesSubtitle, QStringLiteral("report"), Hue::amber,
         QStringLiteral("supplier-dues"), QStringLiteral("/supplier-dues")},
    };
    addScrollColumn(layout, this, {}, [&](QVBoxLayout* list) {
        list->setContentsMargins(0, 8, 0, 8);
        list->setSpacing(8);
        for (const HubEntry& entry : hub) {
            // An area whose screens are not built yet stays hidden, as menu entries do.
            if (!m_router.hasScreen(entry.path))
                continue;
            TapFrame* card = hubCard(entry, list->parentWidget());
            connect(card, &TapFrame::tapped, this,
                    [this, route = entry.route] { m_router.pushNamed(route); });
            m_entries.append(card);
            list->addWidget(card);
        }
    });
}
