/*
 * Turns locations into routes and back, using one ordered table. matchLocation() cuts off the
 * query, splits the path into segments and walks the table until matchPattern() accepts an entry;
 * locationFor() goes the other way, finding the entry by name and filling in its parameters.
 * Values are encoded and decoded one segment at a time, so a slash inside a value survives the
 * round trip. routeModule() works on the name alone and does not check that the table has it.
 */
#include "core/router/route_table.h"

#include <QUrl>

namespace {

// An entry competes only with patterns that have the same number of segments.
// "/returns/sales/create" has to stand before "/returns/sales/:id", or "create" would be read as
// an id, while "/orders/:id" and "/orders/:id/refund" could stand in either order.
QList<RouteDefinition> buildTable() {
    // Top-level routes, shown on the whole window.
    QList<RouteDefinition> table{
        {"splash", "/", false},
        {"onboarding", "/onboarding", false},
        {"language-picker", "/language-picker", false},
        {"login", "/login", false},
        {"register", "/register", false},
        {"scanner", "/scanner", false},
    };
    // Routes inside the navigation shell.
    const QList<std::pair<const char*, const char*>> shell{
        {"dashboard", "/dashboard"},
        {"orders", "/orders"},
        {"order-details", "/orders/:id"},
        {"refund", "/orders/:id/refund"},
        {"pos", "/pos"},
        {"accounts", "/accounts"},
        {"account-add", "/accounts/add"},
        {"account-edit", "/accounts/edit/:id"},
        {"account-detail", "/accounts/detail/:id"},
        {"account-statement", "/accounts/:id/statement"},
        {"products", "/products"},
        {"product-add", "/products/add"},
        {"product-detail", "/products/detail/:id"},
        {"product-edit", "/products/edit/:id"},
        {"product-import", "/products/import"},
        {"product-export", "/products/export"},
        {"product-quick-entry", "/products/quick-entry"},
        {"product-quick-edit", "/products/quick-edit"},
        {"contacts", "/contacts"},
        {"contact-detail", "/contacts/detail/:id"},
        {"contact-add", "/contacts/add"},
        {"contact-edit", "/contacts/edit/:id"},
        {"contact-import", "/contacts/import"},
        {"contact-export", "/contacts/export"},
        {"vouchers", "/vouchers"},
        {"journal-entry", "/vouchers/new"},
        {"quick-receipt", "/vouchers/quick-receipt"},
        {"quick-payment", "/vouchers/quick-payment"},
        {"voucher-detail", "/vouchers/:id"},
        {"purchase", "/purchase"},
        {"purchase-orders", "/purchase-orders"},
        {"purchase-order-new", "/purchase-orders/new"},
        {"purchase-invoice-list", "/purchase-invoices"},
        {"purchase-invoice", "/purchase-orders/:id/invoice"},
        {"purchase-order-detail", "/purchase-orders/:id"},
        {"purchase-order-edit", "/purchase-orders/edit/:id"},
        {"supplier-payment", "/supplier-payment"},
        {"supplier-payment-list", "/supplier-payments"},
        {"supplier-dues", "/supplier-dues"},
        {"supplier-due-detail", "/supplier-dues/:id"},
        {"reports", "/reports"},
        {"trial-balance", "/reports/trial-balance"},
        {"profit-loss", "/reports/profit-loss"},
        {"balance-sheet", "/reports/balance-sheet"},
        {"aging-report", "/reports/aging"},
        {"daily-sales", "/reports/daily-sales"},
        {"inventory-report", "/reports/inventory"},
        {"sales-performance", "/reports/sales-performance"},
        {"purchased-goods", "/reports/purchased-goods"},
        {"sold-goods", "/reports/sold-goods"},
        {"stock-take", "/stock-take"},
        {"stock-take-new", "/stock-take/new"},
        {"stock-take-count", "/stock-take/:id/count"},
        {"stock-take-report", "/stock-take/:id/report"},
        {"opening-inventory", "/opening-inventory"},
        {"hr", "/hr"},
        {"hr-salaries", "/hr/salaries"},
        {"hr-attendance", "/hr/attendance"},
        {"hr-payroll", "/hr/payroll"},
        {"hr-payroll-detail", "/hr/payroll/:id"},
        {"hr-payslip", "/hr/payslip/:payrollId/:contactId"},
        {"fixed-assets", "/fixed-assets"},
        {"service-items", "/service-items"},
        {"service-item-add", "/service-items/add"},
        {"service-item-edit", "/service-items/edit/:id"},
        {"partners", "/partners"},
        {"currency", "/currency"},
        {"tax", "/tax"},
        {"users", "/users"},
        {"settings", "/settings"},
        {"sync-log", "/settings/sync-log"},
        {"print-settings", "/settings/print"},
        {"categories", "/categories"},
        {"category-add", "/categories/add"},
        {"category-edit", "/categories/edit/:id"},
        {"brands", "/brands"},
        {"units", "/units"},
        {"stock", "/stock"},
        {"sales-returns", "/returns/sales"},
        {"sales-return-create", "/returns/sales/create"},
        {"sales-return-detail", "/returns/sales/:id"},
        {"purchase-returns", "/returns/purchase"},
        {"purchase-return-create", "/returns/purchase/create"},
        {"purchase-return-detail", "/returns/purchase/:id"},
        {"more", "/more"},
    };
    // The names and paths are read as Latin-1, so they have to stay plain ASCII.
    for (const auto& [name, path] : shell)
        table.append({QString::fromLatin1(name), QString::fromLatin1(path), true});
    return table;
}

// Empty parts are dropped, so "/orders/" and "//orders" split just as "/orders" does. Both "/" and
// an empty path give an empty list, which only the splash pattern matches.
QStringList segments(const QString& path) {
    return path.split(u'/', Qt::SkipEmptyParts);
}

// The counts must be equal, literal segments must match exactly, including case, and a ":name"
// segment accepts whatever stands in its place. "/hr/payslip/7/12" against
// "/hr/payslip/:payrollId/:contactId" gives payrollId "7" and contactId "12". Only the parameter
// values are percent-decoded; literals are compared as they stand in the location.
std::optional<QHash<QString, QString>> matchPattern(const QString& pattern,
                                                    const QStringList& pathSegments) {
    const QStringList patternSegments = segments(pattern);
    if (patternSegments.size() != pathSegments.size())
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < patternSegments.size(); ++i) {
        const QString& expected = patternSegments[i];
        if (expected.startsWith(u':'))
            params.insert(expected.mid(1), QUrl::fromPercentEncoding(pathSegments[i].toUtf8()));
        else if (expected != pathSegments[i])
            return std::nullopt;
    }
    return params;
}

} // namespace

const QList<RouteDefinition>& routeTable() {
    // Built once and not changed afterwards, so the pointers to its entries handed out by
    // findRoute() and kept in RouteMatch stay valid while the program runs.
    static const QList<RouteDefinition> table = buildTable();
    return table;
}

const RouteDefinition* findRoute(const QString& name) {
    for (const RouteDefinition& route : routeTable()) {
        if (route.name == name)
            return &route;
    }
    return nullptr;
}

// The query starts at the first "?": "/orders/42?x=1" gives the path "/orders/42", the parameter
// id "42" and the query x=1. The match keeps the whole text in location and the part before the
// query in path. A "#" has no special meaning here and stays in its segment.
std::optional<RouteMatch> matchLocation(const QString& location, QVariant extra) {
    const qsizetype queryStart = location.indexOf(u'?');
    const QString path = queryStart < 0 ? location : location.left(queryStart);
    const QStringList pathSegments = segments(path);
    for (const RouteDefinition& route : routeTable()) {
        if (auto params = matchPattern(route.path, pathSegments)) {
            RouteMatch match;
            match.route = &route;
            match.location = location;
            match.path = path;
            match.params = std::move(*params);
            if (queryStart >= 0)
                match.query = QUrlQuery(location.mid(queryStart + 1));
            // Moving out of extra inside the loop works because this branch returns at once.
            match.extra = std::move(extra);
            return match;
        }
    }
    return std::nullopt;
}

// "order-details" with id "42" gives "/orders/42". Entries in params that the pattern does not
// name are ignored. The splash pattern has no segments, so its location is just "/".
QString locationFor(const QString& name, const QHash<QString, QString>& params,
                    const QUrlQuery& query) {
    const RouteDefinition* route = findRoute(name);
    if (!route)
        return {};
    QStringList parts;
    for (const QString& segment : segments(route->path)) {
        if (!segment.startsWith(u':')) {
            parts.append(segment);
            continue;
        }
        const auto value = params.constFind(segment.mid(1));
        if (value == params.constEnd())
            return {};
        // A "?" in a value becomes "%3F", so the first "?" in the finished location is the one
        // that starts the query, as matchLocation() expects.
        parts.append(QString::fromUtf8(QUrl::toPercentEncoding(*value)));
    }
    QString location = u'/' + parts.join(u'/');
    if (!query.isEmpty())
        location += u'?' + query.toString(QUrl::FullyEncoded);
    return location;
}

// An exact entry overrides the prefixes: "purchased-goods" belongs to the reports, although the
// prefix "purchase" would also fit it. A new route needs an exact entry or a fitting prefix,
// otherwise it comes out as needing no module.
std::optional<ModulePermission> routeModule(const QString& routeName) {
    using M = ModulePermission;
    // By exact name first, then by the first matching prefix of the name.
    static const QHash<QString, M> exact{
        {"dashboard", M::dashboard},
        {"pos", M::pos},
        {"orders", M::order},
        {"order-details", M::order},
        {"refund", M::order},
        {"tax", M::account},
        {"stock", M::stock},
        {"opening-inventory", M::stockTake},
        {"fixed-assets", M::asset},
        {"partners", M::partner},
        {"currency", M::currency},
        {"users", M::employeeRole},
        {"settings", M::setting},
        {"sync-log", M::setting},
        {"print-settings", M::setting},
        {"brands", M::brand},
        {"units", M::unit},
        {"reports", M::report},
        {"trial-balance", M::report},
        {"profit-loss", M::report},
        {"balance-sheet", M::report},
        {"aging-report", M::report},
        {"daily-sales", M::report},
        {"inventory-report", M::report},
        {"sales-performance", M::report},
        {"purchased-goods", M::report},
        {"sold-goods", M::report},
        {"journal-entry", M::voucher},
        {"quick-receipt", M::voucher},
        {"quick-payment", M::voucher},
    };
    // The order matters: "purchase-return" stands before "purchase", so "purchase-return-detail"
    // goes to returns while "purchase-order-new" goes on to purchase. "categor" covers both
    // "categories" and "category-add".
    static const QList<std::pair<QString, M>> prefixes{
        {"account", M::account},
        {"product", M::product},
        {"service-item", M::product},
        {"contact", M::contact},
        {"voucher", M::voucher},
        {"purchase-return", M::returns},
        {"sales-return", M::returns},
        {"purchase", M::purchase},
        {"supplier", M::purchase},
        {"stock-take", M::stockTake},
        {"hr", M::hr},
        {"categor", M::category},
    };
    if (const auto found = exact.constFind(routeName); found != exact.constEnd())
        return *found;
    for (const auto& [prefix, module] : prefixes)
        if (routeName.startsWith(prefix))
            return module;
    // Reached by the six top-level routes, by "more" and by names that are not in the table.
    return std::nullopt;
}
