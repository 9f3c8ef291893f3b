// Placing a 20-line order offline (ten plain lines, ten variant lines), from
// the call to the committed rows (the order, its lines, the stock, the queued
// change and the draft receipt voucher), against raw prepared SQLite
// statements doing the same reads and writes in the same run, over 100,000
// products, 200,000 variants and 1,000,000 order lines. Times are wall-clock
// (the service works on the database worker).

#include "core/db/app_database.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "core/utils/time_zone.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/pos/data/checkout_lookups.h"
#include "features/pos/data/order_service.h"
#include "features/pos/providers/checkout_state.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// With the counts below this gives 50,000 * 4 = 200,000 variants and 50,000 * 20 = 1,000,000 order
// lines. Changing one count changes the data size the timings stand for, and the product numbers
// in twentyLines() must stay in range.
constexpr int kProducts = 100'000;
// The first half of the products have four variants each.
constexpr int kVariantProducts = 50'000;
constexpr int kVariantsEach = 4;
constexpr int kOrders = 50'000;
constexpr int kLinesEach = 20;

// The seeding and the cart both build ids through these two helpers, so a cart line finds its
// seeded row.
QString productId(int p) {
    return QStringLiteral("product-%1").arg(p);
}
QString variantId(int p, int v) {
    return QStringLiteral("variant-%1-%2").arg(p).arg(v);
}

// Seeds the file on the first call and hands back the same path later. Both benchmarks call it
// before their loops, which keeps the seeding out of the timings. The directory is static, so the
// file stays until the program exits; the seeding connection closes when the lambda returns.
const QString& shop() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("shop.db");
        AppDatabase db(p);
        // All rows go in as one transaction, since a commit per row would make the seeding far
        // slower. The await keeps the captured locals alive until it is done.
        await(db.transaction([&](Session& s) {
            for (int i = 0; i < kProducts; ++i) {
                auto row = ProductsCompanion::insert(productId(i),
                                                     QStringLiteral("Product %1").arg(i), 4.5);
                // Server ids are numeric text. Products take 10000 to 109999 and variants 500000
                // to 699999, so the two ranges don't overlap, and the raw benchmark can turn a
                // variant's id into a number.
                row.serverId = QString::number(10'000 + i);
                // Large enough that repeated orders don't exhaust it. The raw stock updates change
                // nothing when the quantity is short, so a low figure would quietly turn them into
                // lighter work.
                row.quantity = 1e9;
                row.tax = 15;
                row.hasVariants = i < kVariantProducts;
                s.insert(Product::table(), row);
                // The product test sits in the loop condition, so products in the second half make
                // no pass at all.
                for (int v = 0; i < kVariantProducts && v < kVariantsEach; ++v) {
                    auto variant = ProductVariantsCompanion::insert(
                        variantId(i, v), productId(i), QStringLiteral("Size %1").arg(v));
                    variant.serverId = QString::number(500'000 + i * kVariantsEach + v);
                    variant.quantity = 1e9;
                    s.insert(ProductVariant::table(), variant);
                }
            }
            const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
            for (int o = 0; o < kOrders; ++o) {
                const QString order = QStringLiteral("order-%1").arg(o);
                // The amount agrees with the lines below: 20 lines of one unit at 4.5 make 90.
                auto row = OrdersCompanion::insert(order, 90.0);
                // Orders are a minute apart, so 50,000 of them cover a little under 35 days.
                row.createdAt = start.addSecs(o * 60);
                s.insert(Order::table(), row);
                for (int l = 0; l < kLinesEach; ++l) {
                    const int product = (o * 7 + l * 13) % kProducts;
                    s.insert(OrderItem::table(),
                             OrderItemsCompanion::insert(QStringLiteral("line-%1-%2").arg(o).arg(l),
                                                         order, productId(product),
                                                         QStringLiteral("Product"), 1, 4.5));
                }
            }
            // Each tuple is a local id, a code that also serves as server id, and the role by
            // which the raw benchmark looks the account up through default_for.
            for (const auto& [id, code, role] :
                 {std::tuple{"account-cash", "1110", "main_cash"},
                  std::tuple{"account-receivable", "1210", "accounts_receivable"},
                  std::tuple{"account-revenue", "4100", "sales_revenue"}}) {
                auto account =
                    AccountsCompanion::insert(id, code, QStringLiteral("Account"),
                                              QStringLiteral("asset"), QStringLiteral("debit"));
                account.defaultFor = QString::fromLatin1(role);
                account.serverId = QString::fromLatin1(code);
                s.insert(Account::table(), account);
            }
        }));
        return p;
    }();
    return path;
}

// Ten plain lines of products without variants and ten variant lines.
CartState twentyLines() {
    CartState cart;
    for (int l = 0; l < kLinesEach / 2; ++l) {
        // Plain products run from 51000 to 87009 and variant products from 1000 to 37009, in steps
        // of 4001. That keeps each group inside its half of the catalogue, and no product appears
        // twice, so an order updates 20 separate stock rows. Raising the step or the line count
        // can break this.
        const int plain = kVariantProducts + 1'000 + l * 4'001;
        cart.items.append({.productId = productId(plain),
                           .name = QStringLiteral("Product %1").arg(plain),
                           .price = 4.5,
                           .quantity = 2,
                           .tax = 15});
        const int withVariants = 1'000 + l * 4'001;
        cart.items.append({.productId = productId(withVariants),
                           .variantId = variantId(withVariants, l % kVariantsEach),
                           .name = QStringLiteral("Product %1").arg(withVariants),
                           .variantName = QStringLiteral("Size %1").arg(l % kVariantsEach),
                           .price = 4.5,
                           .quantity = 1,
                           .tax = 15});
    }
    return cart;
}

void BM_PlaceOrder_Service(benchmark::State& state) {
    AppDatabase db(shop());
    // The callbacks hand out a null client and answer false, so this setup has no HTTP client to
    // send anything with.
    VoucherRepository vouchers(
        db, [] { return std::shared_ptr<HttpClient>(); }, [] { return false; });
    CheckoutLookups lookups(db);
    CheckoutState checkout(lookups);
    OrderService service(
        db, vouchers, [] { return std::shared_ptr<HttpClient>(); }, [] { return false; });
    // Built once ahead of the loop, so the timing covers placing the order but not filling the
    // cart.
    const CartState cart = twentyLines();
    for (auto _ : state) {
        QString id = await(service.placeOrder(cart, OrderChoices{}, cart.grandTotal()));
        benchmark::DoNotOptimize(id);
    }
}

// One prepared statement, stepped to its end for each use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr); }
    ~Statement() { sqlite3_finalize(m_st); }
    // The binders return the statement itself, so a use reads as one chain ending in run() or
    // row(). Parameter indexes start at 1, while the columns of realAt() and textAt() start at 0.
    Statement& text(int index, const QString& value) {
        bindText(m_st, index, value);
        return *this;
    }
    Statement& real(int index, double value) {
        sqlite3_bind_double(m_st, index, value);
        return *this;
    }
    Statement& integer(int index, qint64 value) {
        sqlite3_bind_int64(m_st, index, value);
        return *this;
    }
    // Steps once; true when a row came.
    bool row() { return sqlite3_step(m_st) == SQLITE_ROW; }
    double realAt(int column) const { return sqlite3_column_double(m_st, column); }
    // Returns a copy, so the value outlives the done() that follows; SQLite's own pointer would
    // not. A NULL column gives an empty string.
    QString textAt(int column) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, column)),
                                 sqlite3_column_bytes(m_st, column));
    }
    // For statements whose rows aren't needed. An insert or update is finished by the first step,
    // while a select is drained, and the reset leaves the statement ready for new bindings.
    void run() {
        while (row()) {
        }
        done();
    }
    // Needed after row(), which leaves the statement mid-way: SQLite rejects bindings until the
    // reset. Bound values survive it and stay until overwritten.
    void done() { sqlite3_reset(m_st); }

private:
    sqlite3_stmt* m_st = nullptr;
};

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The same reads, the same JSON body and the same writes by hand.
void BM_PlaceOrder_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(shop().toUtf8().constData(), &db);
    useApplicationJournal(db);
    Statement product(db, "SELECT server_id, quantity FROM products WHERE id = ?1");
    Statement variant(db, "SELECT server_id, quantity FROM product_variants WHERE id = ?1");
    Statement account(db, "SELECT id, name, server_id FROM accounts WHERE default_for = ?1");
    Statement base(db, "SELECT decimal_places FROM currencies WHERE is_base = 1 LIMIT 1");
    // Transaction control is prepared too, so the loop has no SQL text left to parse.
    Statement begin(db, "BEGIN");
    Statement commit(db, "COMMIT");
    // The amount ?2 is bound once and fills both order_amount and paid_amount, so the order is
    // stored as paid in full.
    Statement insertOrder(db, "INSERT INTO orders (id, order_amount, total_tax, total_discount, "
                              "order_status, payment_method, paid_amount, source, synced, "
                              "created_at) VALUES (?1, ?2, ?3, 0.0, 'completed', 'cash', ?2, "
                              "'pos', 0, ?4)");
    // Here ?6 fills both quantity and unit_quantity.
    Statement insertLine(db,
                         "INSERT INTO order_items (id, order_id, product_id, variant_id, "
                         "product_name, quantity, price, purchase_price, tax, discount, "
                         "unit_quantity) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0.0, ?8, 0.0, ?6)");
    // The quantity test is part of the update, so stock can't go below zero: a row holding less
    // than ?1 is simply not matched.
    Statement takeProduct(db, "UPDATE products SET quantity = quantity - ?1 WHERE id = ?2 AND "
                              "quantity >= ?1");
    Statement takeVariant(db, "UPDATE product_variants SET quantity = quantity - ?1 WHERE id = ?2 "
                              "AND quantity >= ?1");
    // Recomputes the product's stock from its active variants instead of subtracting from it.
    // COALESCE gives 0 when there are none, as SUM alone would give NULL.
    Statement sumVariants(db, "UPDATE products SET quantity = (SELECT COALESCE(SUM(quantity), 0) "
                              "FROM product_variants WHERE product_id = ?1 AND active = 1) "
                              "WHERE id = ?1");
    // Shared by the order and its voucher, which bind their own type, endpoint and priority.
    Statement queue(db, "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, "
                        "endpoint, method, priority, idempotency_key, created_at) VALUES "
                        "(?1, ?2, 'create', ?3, ?4, 'POST', ?5, ?6, ?7)");
    Statement insertVoucher(db, "INSERT INTO vouchers (id, voucher_number, type, status, "
                                "description, total_amount, voucher_date, synced, created_at) "
                                "VALUES (?1, ?2, 'RV', 'draft', ?3, ?4, ?5, 0, ?5)");
    Statement insertVoucherLine(db, "INSERT INTO voucher_items (id, voucher_id, account_id, "
                                    "account_name, debit, credit, description) VALUES (?1, ?2, "
                                    "?3, ?4, ?5, ?6, ?7)");
    const CartState cart = twentyLines();
    for (auto _ : state) {
        const QString orderId = newId();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        JsonArray lines;
        for (const CartItem& item : cart.items) {
            // These lookups for the request body run before BEGIN, outside the transaction. The
            // text is read before done(), because the reset ends the row.
            product.text(1, item.productId).row();
            const QString serverId = product.textAt(0);
            product.done();
            JsonObject line{{"id", serverId},
                            {"quantity", item.quantity},
                            {"price", money::rounded(item.price)},
                            {"purchase_price", 0.0},
                            {"tax", money::rounded(item.lineTax())},
                            {"discount", 0.0}};
            if (item.variantId) {
                variant.text(1, *item.variantId).row();
                // The variant's server id goes into the JSON as a number, while the product's id
                // above stays text.
                line.insert(QStringLiteral("variant_id"), variant.textAt(0).toLongLong());
                variant.done();
            }
            lines.append(JsonValue(std::move(line)));
        }
        account.text(1, QStringLiteral("main_cash")).row();
        const qint64 cashServerId = account.textAt(2).toLongLong();
        account.done();
        // Run for the cost of the read alone; its result isn't used.
        base.run();
        // Rounded once and reused in the body, the order and the voucher, so the three can't
        // differ by a rounding step.
        const double total = money::rounded(cart.grandTotal());
        const JsonObject body{{"user_id", 0},
                              {"type", cashServerId},
                              {"paid_amount", total},
                              {"collected_cash", total},
                              {"payment_method", "cash"},
                              {"coupon_code", JsonValue()},
                              {"coupon_discount", 0},
                              {"source", "pos"},
                              {"cart", JsonValue(std::move(lines))}};

        begin.run();
        for (const CartItem& item : cart.items) {
            // Both selects return the quantity in column 1, so the same read works whichever
            // statement is picked. This second look at the stock happens inside the transaction,
            // unlike the one for the body.
            Statement& stock = item.variantId ? variant : product;
            stock.text(1, item.variantId.value_or(item.productId)).row();
            benchmark::DoNotOptimize(stock.realAt(1));
            stock.done();
        }
        insertOrder.text(1, orderId)
            .real(2, total)
            .real(3, money::rounded(cart.totalTax()))
            .integer(4, now)
            .run();
        for (const CartItem& item : cart.items) {
            insertLine.text(1, newId())
                .text(2, orderId)
                .text(3, item.productId)
                .text(4, item.variantId.value_or(QString()))
                .text(5, item.displayName())
                .real(6, item.quantity)
                .real(7, item.price)
                .real(8, money::rounded(item.lineTax()))
                .run();
            if (item.variantId) {
                // The variant is reduced before the product's sum is taken; the other way round,
                // the product would still show the stock from before this line.
                takeVariant.real(1, item.baseQuantity()).text(2, *item.variantId).run();
                sumVariants.text(1, item.productId).run();
            } else {
                takeProduct.real(1, item.baseQuantity()).text(2, item.productId).run();
            }
        }
        queue.text(1, "order")
            .text(2, orderId)
            .text(3, QString::fromUtf8(JsonValue(body).serialize()))
            .text(4, "/pos/place/order")
            .integer(5, 0)
            .text(6, newId())
            .integer(7, now)
            .run();

        // The receipt voucher in the sale's transaction, as the service
        // writes it.
        QStringList accountIds;
        for (const char* role : {"main_cash", "accounts_receivable", "sales_revenue"}) {
            account.text(1, QString::fromLatin1(role)).row();
            accountIds.append(account.textAt(0));
            account.done();
        }
        const QString voucherId = newId();
        // The first eight characters of a UUID are the group before its first hyphen, so the
        // shortened id is plain hex digits.
        const QString description = "POS Sale #" + orderId.left(8);
        insertVoucher.text(1, voucherId)
            .text(2, "DRAFT-" + newId().left(8).toUpper())
            .text(3, description)
            .real(4, total)
            .integer(5, now)
            .run();
        // Two lines of equal amount keep the voucher balanced: side 0 debits the cash account for
        // the total and side 1 credits sales revenue. Indexes 0 and 2 follow the order of the
        // roles looked up above.
        for (int side = 0; side < 2; ++side)
            insertVoucherLine.text(1, newId())
                .text(2, voucherId)
                .text(3, side == 0 ? accountIds[0] : accountIds[2])
                .text(4, "Account")
                .real(5, side == 0 ? total : 0.0)
                .real(6, side == 1 ? total : 0.0)
                .text(7, description)
                .run();
        // The two numbers are the seeded codes of the cash and revenue accounts, so they have to
        // change together with the seeding.
        const JsonObject voucherBody{{"type", "RV"},
                                     {"description", description},
                                     {"amount", total},
                                     {"account_id", 1110},
                                     {"contra_account_id", 4100}};
        queue.text(1, "voucher")
            .text(2, voucherId)
            .text(3, QString::fromUtf8(JsonValue(voucherBody).serialize()))
            .text(4, "/vouchers")
            .integer(5, 1)
            .text(6, newId())
            .integer(7, now)
            .run();
        // Makes the order, its lines, the stock changes, the voucher and both queue rows permanent
        // together.
        commit.run();
    }
    sqlite3_close(db);
}

} // namespace

// Registration order is the default running order, so without a filter the service gets the
// freshly seeded file and the raw version follows with the service's orders already in it.
BENCHMARK(BM_PlaceOrder_Service)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlaceOrder_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    cacheLocalTimeZone();
    // Created before the benchmarks run, because the shop file is seeded and the services are
    // built inside them.
    QCoreApplication app(argc, argv);
    // Each order writes its diagnostic lines.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // Takes the library's own flags, such as a filter, out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
