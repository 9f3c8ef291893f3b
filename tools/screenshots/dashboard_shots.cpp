// The dashboard and its whole page.

#include "shots.h"

#include "core/db/app_database.h"
#include "core/db/tables/orders_table.h"
#include "features/dashboard/providers/dashboard_figures.h"
#include "features/dashboard/ui/dashboard_feature.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

// A fortnight of sales at the hours a shop sells, on the seeded products, and
// a few products running low or near their expiry: the dashboard's figures.
QCoro::Task<void> seedDashboard(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        QStringList products;
        // At most eight products, ordered by name, so repeated runs over the same products choose
        // the same ones. Services are left out.
        for (const ResultRow& row :
             s.customSelect(QStringLiteral("SELECT id FROM products WHERE active = 1 "
                                           "AND product_type <> 'service' ORDER BY name LIMIT 8")))
            products << row.text(QStringLiteral("id"));
        // Without products there is nothing to sell, and no orders are written. It also keeps the
        // remainder by products.size() below from dividing by zero.
        if (products.isEmpty())
            return;
        const QDate today = now.date();
        const char* statuses[] = {"completed", "completed", "delivered", "pending",
                                  "confirmed", "completed", "cancelled", "processing"};
        // Thirteen entries, which the index below relies on. Hour 13 stands in it twice, so more
        // sales fall on it.
        const int hours[] = {9, 10, 11, 12, 13, 13, 14, 16, 17, 18, 19, 20, 21};
        int n = 0;
        for (int day = 13; day >= 0; --day) {
            // Between 6 and 14 orders a day, varied without random numbers: day 13 gives 6 + 91 %
            // 9 = 7, day 5 gives 6 + 35 % 9 = 14, and today gives 6.
            const int count = 6 + (day * 7) % 9;
            for (int i = 0; i < count; ++i, ++n) {
                // Steps of 5 through 13 hours do not repeat an index within 13 orders, which
                // spreads them over the day. For day 13 and i = 1 the index is 18 % 13 = 5, so the
                // sale is at 13:17.
                const QDateTime at(today.addDays(-day),
                                   QTime(hours[(i * 5 + day) % 13], (i * 17) % 60));
                // Only today's later hours can be ahead of the clock. The loop still raises n, so
                // the ids may have gaps, but each order keeps the same contents whatever the time
                // of the run.
                if (at > now)
                    continue;
                const QString id = QStringLiteral("dash-%1").arg(n, 4, 10, QChar('0'));
                // One to three lines, with prices from 12.5 to 57.5 and quantities from 1 to 3.
                // For n = 1 there are two: 2 × 21.5 and 1 × 30.5, so the amount is 73.5.
                const int lines = 1 + n % 3;
                double amount = 0;
                for (int l = 0; l < lines; ++l) {
                    const double price = 12.5 + 9 * ((n + l) % 6);
                    const double quantity = 1 + (n + 2 * l) % 3;
                    amount += price * quantity;
                    auto line =
                        OrderItemsCompanion::insert(QStringLiteral("%1-%2").arg(id).arg(l), id,
                                                    products[(n * 3 + l) % products.size()],
                                                    QStringLiteral("Item"), quantity, price);
                    s.insert(OrderItem::table(), line);
                }
                // Comes after the lines because the amount is their sum.
                auto order = OrdersCompanion::insert(id, amount);
                order.orderStatus = QLatin1String(statuses[n % 8]);
                order.createdAt = at;
                s.insert(Order::table(), order);
            }
        }
        // The first four products expire 5, 75, 285 and 635 hours from now, stored as seconds
        // since the epoch. The widening gaps put them at different distances from their expiry.
        for (int i = 0; i < products.size() && i < 4; ++i)
            s.customUpdate(QStringLiteral("UPDATE products SET expiry_date = ?1 WHERE id = ?2"),
                           {now.addSecs(3600LL * (5 + 70 * i * i)).toSecsSinceEpoch(), products[i]},
                           {QStringLiteral("products")});
        // The remaining ones run low, at 1, 2.5, 4 and 5.5 for i from 4 to 7. With four products
        // or fewer, none do.
        for (int i = 4; i < products.size(); ++i)
            s.customUpdate(QStringLiteral("UPDATE products SET quantity = ?1 WHERE id = ?2"),
                           {i * 1.5 - 5, products[i]}, {QStringLiteral("products")});
    });
    co_await writing;
}

} // namespace

void dashboardShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // The dashboard over a fortnight of sales, then the whole page at once.
    await(seedDashboard(context));
    // The figures are read again after the seed, so that they count the new orders.
    featureOf<DashboardFeature>(features).figures().refresh();
    for (const Size& size : everyWidth) {
        context.router().go("/dashboard");
        // Each width is shot twice: at the window's own height, then tall enough for the whole
        // page. Below 600 wide the page is given 2300, otherwise 1500. The second picture gets
        // "-page" in its name.
        for (const int height : {size.size.height(), size.size.width() < 600 ? 2300 : 1500}) {
            root.resize(size.size.width(), height);
            settle(600);
            save(root, QStringLiteral("%1/dashboard%2-%3-%4.png")
                           .arg(folder, height == size.size.height() ? "" : "-page", look.name,
                                size.name));
        }
    }
    // The side menu in a window as short as a laptop's: the entries that do
    // not fit scroll, the bar beside them; then scrolled to its end.
    root.resize(1366, 720);
    context.router().go("/dashboard");
    settle(600);
    save(root, QStringLiteral("%1/sidebar-%2-720.png").arg(folder, look.name));
    if (auto* items = root.findChild<QScrollArea*>("sidebarItems")) {
        // The bar is put back to the top after the shot, so the menu is not left scrolled.
        items->verticalScrollBar()->setValue(items->verticalScrollBar()->maximum());
        settle(100);
        save(root, QStringLiteral("%1/sidebar-end-%2-720.png").arg(folder, look.name));
        items->verticalScrollBar()->setValue(0);
    }
}
