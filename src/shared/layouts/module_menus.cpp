/*
 * Holds the menu tables and decides which of their entries a user gets. The tables list their
 * destinations whatever the role; permittedEntries narrows them by role and visibleEntries then by
 * the screens the router has, both keeping table order. sidebarOffersMoreScreen and homeLocation
 * work on these filtered lists. Labels are pointers to members of the text set, so one table
 * serves every language and the text is looked up when labelIn is called.
 */
#include "shared/layouts/module_menus.h"

#include "core/auth/current_user_profile.h"
#include "shared/router/router.h"

using T = ShellScreenTexts;
using M = ModulePermission;

const QList<ModuleMenuEntry>& sidebarItems() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The order counts beyond display: homeLocation takes the first visible entry.
    static const QList<ModuleMenuEntry> items{
        {"/dashboard", "dashboard", &T::home, M::dashboard},
        {"/orders", "receipt", &T::orders, M::order},
        {"/accounts", "bank", &T::accounts, M::account},
        {"/products", "inventory", &T::products, M::product},
        {"/contacts", "contacts", &T::contacts, M::contact},
        {"/vouchers", "long-receipt", &T::vouchers, M::voucher},
        {"/purchase", "cart", &T::purchase, M::purchase},
        {"/reports", "report", &T::reports, M::report},
        {"/stock-take", "checklist", &T::stockTake, M::stockTake},
        {"/hr", "badge", &T::hrPayroll, M::hr},
        {"/fixed-assets", "building", &T::fixedAssets, M::asset},
        {"/partners", "handshake", &T::partners, M::partner},
        {"/currency", "currency", &T::currency, M::currency},
        {"/tax", "percent", &T::tax, M::account},
        {"/users", "people", &T::users, M::employeeRole},
        {"/service-items", "tools", &T::serviceItems, std::nullopt},
        {"/settings", "gear", &T::settings, M::setting},
    };
    return items;
}

const QList<ModuleMenuEntry>& moreModules() {
    static const QList<ModuleMenuEntry> modules{
        {"/products", "inventory", &T::products, M::product},
        {"/categories", "category", &T::categories, M::category},
        {"/brands", "watermark", &T::brands, M::brand},
        {"/units", "ruler", &T::units, M::unit},
        {"/contacts", "contacts", &T::contacts, M::contact},
        {"/vouchers", "long-receipt", &T::vouchers, M::voucher},
        {"/purchase", "cart", &T::purchase, M::purchase},
        {"/returns/sales", "assignment-return", &T::salesReturns, M::returns},
        {"/returns/purchase", "assignment-return-alt", &T::purchaseReturns, M::returns},
        {"/reports", "report", &T::reports, M::report},
        {"/stock", "warehouse", &T::stockManagement, M::stock},
        {"/stock-take", "checklist", &T::stockTake, M::stockTake},
        {"/hr", "badge", &T::hrPayroll, M::hr},
        {"/fixed-assets", "building", &T::fixedAssets, M::asset},
        {"/service-items", "tools", &T::serviceItems, std::nullopt},
        {"/partners", "handshake", &T::partners, M::partner},
        {"/currency", "currency", &T::currency, M::currency},
        {"/tax", "percent", &T::tax, M::account},
        {"/users", "people", &T::users, M::employeeRole},
        {"/settings", "gear", &T::settings, M::setting},
    };
    return modules;
}

// Not part of sidebarItems: whether the sidebar shows it depends on what the other entries leave
// out, which sidebarOffersMoreScreen works out.
const ModuleMenuEntry& moreScreenEntry() {
    static const ModuleMenuEntry entry{"/more", "grid", &T::more, std::nullopt};
    return entry;
}

bool sidebarOffersMoreScreen(const CurrentUserProfile& profile, const Router& router) {
    if (!router.hasScreen(moreScreenEntry().route))
        return false;
    if (profile.hasPermission(M::setting) && !router.hasScreen(QStringLiteral("/settings")))
        return true;
    QStringList inSidebar;
    for (const ModuleMenuEntry& entry : visibleEntries(sidebarItems(), profile, router))
        inSidebar.append(entry.route);
    // Routes identify modules across the two tables. A role with only the product module finds
    // "/products" in both, which adds nothing, while one with the brand module also has "/brands",
    // which the sidebar lacks, provided its screen is registered.
    for (const ModuleMenuEntry& entry : visibleEntries(moreModules(), profile, router)) {
        if (!inSidebar.contains(entry.route))
            return true;
    }
    return false;
}

QList<ModuleMenuEntry> permittedEntries(const QList<ModuleMenuEntry>& entries,
                                        const CurrentUserProfile& profile) {
    QList<ModuleMenuEntry> result;
    for (const ModuleMenuEntry& entry : entries) {
        // An entry without a permission passes for every profile. That test must come first, as
        // dereferencing an empty optional is undefined.
        if (!entry.permission || profile.hasPermission(*entry.permission))
            result.append(entry);
    }
    return result;
}

QList<ModuleMenuEntry> visibleEntries(const QList<ModuleMenuEntry>& entries,
                                      const CurrentUserProfile& profile, const Router& router) {
    QList<ModuleMenuEntry> result;
    for (const ModuleMenuEntry& entry : permittedEntries(entries, profile)) {
        if (router.hasScreen(entry.route))
            result.append(entry);
    }
    return result;
}

QString homeLocation(const CurrentUserProfile& profile, const Router& router) {
    for (const QString& location : {QStringLiteral("/dashboard"), QStringLiteral("/pos")}) {
        if (router.hasScreen(location))
            return location;
    }
    // Reached only when neither page above has a screen. With only products and contacts visible
    // the result is "/products", which stands earlier in the table.
    const QList<ModuleMenuEntry> entries = visibleEntries(sidebarItems(), profile, router);
    return entries.isEmpty() ? moreScreenEntry().route : entries.first().route;
}

int currentNavIndex(const QString& path) {
    // Compared with its slash so that a path such as "/positions" is not taken for the point of
    // sale; that one ends as 0.
    if (path == QLatin1String("/pos") || path.startsWith(QLatin1String("/pos/")))
        return -1;
    if (path.startsWith(QLatin1String("/orders")))
        return 1;
    if (path.startsWith(QLatin1String("/accounts")))
        return 2;
    static const QStringList moreRoots{
        "/more",     "/products",   "/contacts", "/vouchers",      "/purchase",
        "/reports",  "/stock-take", "/hr",       "/fixed-assets",  "/partners",
        "/currency", "/tax",        "/users",    "/service-items", "/settings",
    };
    for (const QString& root : moreRoots) {
        // A plain prefix match, so subpages count too: "/products/12" gives 3.
        if (path.startsWith(root))
            return 3;
    }
    return 0;
}

QString countBadgeText(int count) {
    // A negative count shows no badge either.
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}
