/*
 * Builds the purchasing hub once, in the constructor: a local table of areas is walked in order,
 * and each area whose path the router knows becomes a tappable card in a scroll column. The path
 * only decides whether a card shows, while the route name is what a tap pushes. Nothing is rebuilt
 * later, so a screen registered after the hub was made gets no card until the hub is made again.
 */
#include "features/purchasing/ui/screens/purchase_hub_screen.h"

#include "features/purchasing/data/purchasing_texts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/hub_card.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/tap_frame.h"

#include <QVBoxLayout>

namespace {

struct HubEntry {
    QString title;
    QString subtitle;
    QString icon;
    // None: the theme's primary.
    std::optional<Hue> hue;
    // Names the same screen as path does: a mismatch would show a card on the strength of one
    // screen and push another.
    QString route;
    QString path;
};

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
            TapFrame* card =
                hubCard({entry.route, entry.title, entry.subtitle, entry.icon, entry.hue},
                        list->parentWidget());
            // The route is copied into the lambda, because entry refers into a list local to the
            // constructor, which is gone by the time a card is tapped.
            connect(card, &TapFrame::tapped, this,
                    [this, route = entry.route] { m_router.pushNamed(route); });
            m_entries.append(card);
            list->addWidget(card);
        }
    });
}
