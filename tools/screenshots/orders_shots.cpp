// The sales orders: list, detail (one the server did not accept, and one not
// sent) and refund.

#include "shots.h"

#include "core/data/document_numbers.h"
#include "core/db/app_database.h"
#include "core/db/tables/orders_table.h"
#include "core/db/tables/products_table.h"
#include "core/sync/push_local_effects.h"
#include "core/sync/sync_queue_dao.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/orders/ui/orders_feature.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>

namespace {

const char* const refusedSale = "2f8c5a64-eeee-4000-8000-00000c3d7b94";
const char* const unsentSale = "5d2b8c41-bbbb-4000-8000-00000b51c2f3";

// Sales orders of every status and source over the last days, some today,
// with their lines; one pending online order with a customer and a coupon,
// and one sale the server did not accept.
QCoro::Task<void> seedOrders(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        struct Sale {
            const char* id;
            const char* status;
            const char* source;
            const char* payment;
            int minutesAgo;
            double amount;
        };
        const Sale sales[] = {
            {"3c9e7a10-aaaa-4000-8000-0000000d7e1a", "pending", "online_store", "card", 5, 126.5},
            {"5d2b8c41-bbbb-4000-8000-00000b51c2f3", "completed", "pos", "cash", 40, 58},
            {"7a4f6e22-cccc-4000-8000-00000a9e4c51", "confirmed", "pos_mobile", "bank_transfer", 90,
             240},
            {"9e1d3b53-dddd-4000-8000-0000005f8a2b", "delivered", "pos_web", "card", 60 * 26,
             75.25},
            {"2f8c5a64-eeee-4000-8000-00000c3d7b94", "cancelled", "pos", "cash", 60 * 50, 19},
            {"6b3e9d75-ffff-4000-8000-000001e6f0a7", "refunded", "pos", "cash", 60 * 52, -19},
        };
        const struct {
            const char* name;
            double quantity, price, cost, tax;
        } lines[] = {{"Green Tea 500 g", 2, 24.5, 18, 3.5},
                     {"Arabic Coffee", 1, 45, 30, 0},
                     {"Dates Box (Sukkari)", 3, 11, 8, 0}};
        // The lines' products are stored, as a sale's always are (a return
        // of them refuses goods that are gone), but out of sale: the
        // catalogue's pictures are taken over the seeded products only.
        for (int l = 0; l < 3; ++l) {
            auto product =
                ProductsCompanion::insert(QStringLiteral("p-order-%1").arg(l),
                                          QString::fromUtf8(lines[l].name), lines[l].price);
            product.purchasePrice = lines[l].cost;
            product.active = false;
            s.insert(Product::table(), product);
        }
        int n = 0;
        for (const Sale& sale : sales) {
            auto order = OrdersCompanion::insert(QLatin1String(sale.id), sale.amount);
            order.orderStatus = QLatin1String(sale.status);
            order.source = QLatin1String(sale.source);
            order.paymentMethod = QLatin1String(sale.payment);
            order.createdAt = now.addSecs(-60LL * sale.minutesAgo);
            // Each under the number its receipt printed; the online order
            // came from the server, which names no local id for it.
            order.number = document_numbers::saleMadeUnder(QLatin1String(sale.id));
            if (n == 3) {
                order.serverId = QStringLiteral("758");
                order.number = QStringLiteral("758");
            }
            if (n == 0) {
                order.customerId = QStringLiteral("c-huda");
                order.couponCode = QStringLiteral("SPRING10");
                order.couponDiscount = 5;
                order.totalTax = 3.5;
            }
            s.insert(Order::table(), order);
            const double sign = sale.amount < 0 ? -1 : 1;
            for (int l = 0; l < (n == 0 ? 3 : 1 + n % 2); ++l) {
                auto line = OrderItemsCompanion::insert(
                    QStringLiteral("ol-%1-%2").arg(n).arg(l), QLatin1String(sale.id),
                    QStringLiteral("p-order-%1").arg(l), QString::fromUtf8(lines[l].name),
                    sign * lines[l].quantity, lines[l].price);
                line.purchasePrice = lines[l].cost;
                line.tax = lines[l].tax;
                s.insert(OrderItem::table(), line);
            }
            ++n;
        }
        // The cancelled sale is one the server refused: another till had
        // deleted its goods before this one sent it.
        const qint64 refused =
            SyncQueueDao::enqueue(s, {.entityType = QStringLiteral("order"),
                                      .entityId = QLatin1String(refusedSale),
                                      .operation = QStringLiteral("create"),
                                      .payload = QStringLiteral("{}"),
                                      .endpoint = QStringLiteral("/pos/place/order"),
                                      .method = QStringLiteral("POST")});
        SyncQueueDao::setStatus(
            s, refused, SyncQueueDao::statusFailed,
            QStringLiteral("Server error (422): {\"message\":\"The selected cart.0.id is "
                           "invalid.\"}"));
        SyncQueueDao::addRetries(s, refused, int(SyncQueueDao::maxRetries));
        push_effects::settleGivenUp(s, refused, push_effects::GivenUp::refused);
        // The completed sale got a 500: the server may hold it, so it stands
        // and offers to be sent again.
        const qint64 unsent =
            SyncQueueDao::enqueue(s, {.entityType = QStringLiteral("order"),
                                      .entityId = QLatin1String(unsentSale),
                                      .operation = QStringLiteral("create"),
                                      .payload = QStringLiteral("{}"),
                                      .endpoint = QStringLiteral("/pos/place/order"),
                                      .method = QStringLiteral("POST")});
        SyncQueueDao::setStatus(
            s, unsent, SyncQueueDao::statusFailed,
            QStringLiteral("Server error (500): {\"message\":\"Server Error\"}"));
        SyncQueueDao::addRetries(s, unsent, int(SyncQueueDao::maxRetries));
        push_effects::settleGivenUp(s, unsent, push_effects::GivenUp::unsettled);
    });
    co_await writing;
}

} // namespace

void ordersShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    await(seedOrders(context));
    for (const Size& size : everyWidth) {
        root.resize(size.size);
        for (const auto& [location, name] :
             {std::pair{"/orders", "orders"},
              std::pair{"/orders/3c9e7a10-aaaa-4000-8000-0000000d7e1a", "order-detail"},
              std::pair{"/orders/9e1d3b53-dddd-4000-8000-0000005f8a2b/refund", "refund"},
              std::pair{"/orders/2f8c5a64-eeee-4000-8000-00000c3d7b94", "order-refused"},
              std::pair{"/orders/5d2b8c41-bbbb-4000-8000-00000b51c2f3", "order-not-sent"}}) {
            context.router().go(QLatin1String(location));
            settle(400);
            // The refund with its first line ticked.
            if (auto* line = root.findChild<QCheckBox*>(QStringLiteral("refundLineCheck"))) {
                line->click();
                settle(100);
            }
            save(root, QStringLiteral("%1/%2-%3-%4.png")
                           .arg(folder, QLatin1String(name), look.name, size.name));
            // The status dialog over the order it changes.
            auto* change = root.findChild<QAbstractButton*>(QStringLiteral("changeStatusButton"));
            if (change && change->isVisible()) {
                QTimer::singleShot(400, &root, [&root, &folder, &look, &size] {
                    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                    if (!dialog)
                        return;
                    saveOver(root, *dialog,
                             QStringLiteral("%1/order-status-dialog-%2-%3.png")
                                 .arg(folder, look.name, size.name));
                    dialog->reject();
                });
                change->click();
            }
        }
    }
}
