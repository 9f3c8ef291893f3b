/*
 * Runs the purchase invoice service over a real database and a fake server, checking that one call
 * turns an open order into a voucher, a stock receipt, a new order status and a run of queued
 * requests, or is refused. Each case builds its own Fixture, lays out the accounts, stores an
 * order and then calls createFromPurchaseOrder. The accounts must exist before that call, because
 * the service finds them by their default role. Connectivity is settled before it too: offline the
 * requests stay in the queue, online some are sent at once. Refusal cases compare a text snapshot
 * of the tables from before the call with one from after it.
 */
#include "core/sync/sync_queue_dao.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "support/await.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QJsonDocument>
#include <QUuid>

#include <algorithm>

namespace {

// Without braces the id is the plain 36-character text that the cases later look for inside
// messages and payloads.
QString freshId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The defaults make an untaxed line of one piece at 10, so a test row spells out just the fields
// it is about.
struct Line {
    double quantity = 1;
    double price = 10;
    // An amount for the whole line, not a rate: a tax of 3 on 3 pieces at 10 comes back from the
    // service as a rate of 10.0.
    double tax = 0;
    double discount = 0;
    // "variant" or "box" (a unit of 12); empty for a plain line.
    QString kind{};
};

// The purchase and accounting tables over a real database file, signed in
// to the fake tenant server on loopback, with a chart holding the invoice's
// default accounts.
struct Fixture {
    // The body runs after the members below are built, so the sign-in finds the repositories and
    // the service already in place.
    Fixture() { ctx.signIn(); }

    // Must stay the first member: the repositories and the service take its database when they are
    // constructed, and members are destroyed in reverse order, so it also outlives them.
    SyncTestContext ctx;
    // The client and the online state are looked up through lambdas at the time of use, not copied
    // here, so a case can go offline after the Fixture is built and still be obeyed.
    PurchaseOrderRepository orders{*ctx.db,
                                   [this]() -> std::shared_ptr<HttpClient> { return ctx.client; },
                                   [this] { return ctx.connectivity->isOnline(); }};
    VoucherRepository vouchers{*ctx.db,
                               [this]() -> std::shared_ptr<HttpClient> { return ctx.client; },
                               [this] { return ctx.connectivity->isOnline(); }};
    // Shares the two repositories above, so what a case reads through vouchers is what the service
    // wrote through the same object.
    PurchaseInvoiceService service{*ctx.db, orders, vouchers};

    // The type follows from the nature: "debit" is stored as an asset, anything else as a
    // liability. The role, not the code, is what the service searches by; one refusal case gives
    // the payables role to an account with code 1110 and it is still picked.
    QString account(const QString& code, const QString& nature, std::optional<QString> role,
                    const std::optional<QString>& serverId = {}) {
        const QString id = freshId();
        auto row = AccountsCompanion::insert(id, code, "Account " + code,
                                             nature == "debit" ? "asset" : "liability", nature);
        row.defaultFor = role;
        row.serverId = serverId;
        row.synced = true;
        await(ctx.db->insert(ctx.db->accounts(), row));
        return id;
    }
    // Inventory, payables and VAT input, each as its default role.
    void chart(bool withVat = true) {
        // The local ids are kept in members so that a case can turn a voucher line's account back
        // into a readable name. The last argument is the account's server id.
        inventory = account("1400", "debit", "inventory", QString("14"));
        payable = account("2100", "credit", "accounts_payable", QString("21"));
        // Left out, the vat member stays empty and no account holds the vat_input role, which a
        // taxed order then trips over.
        if (withVat)
            vat = account("1600", "debit", "vat_input", QString("16"));
    }
    // Without a server id the contact exists locally only, and a queued invoice has to name it by
    // its local id.
    QString supplier(const std::optional<QString>& serverId = {}) {
        const QString id = freshId();
        auto row = ContactsCompanion::insert(id, "Nile Foods");
        row.isSupplier = true;
        row.serverId = serverId;
        await(ctx.db->insert(ctx.db->contacts(), row));
        return id;
    }
    // Starts with 5 in stock, the base for the expected quantities: receiving 2 pieces gives 7.
    QString product(const std::optional<QString>& serverId = {}) {
        const QString id = freshId();
        auto row = ProductsCompanion::insert(id, "Tea", 5.0);
        row.quantity = 5.0;
        row.serverId = serverId;
        await(ctx.db->insert(ctx.db->products(), row));
        return id;
    }
    // Holds 5, the same as its product. While it is the only variant, the sum over variants equals
    // its own quantity, so receiving 2 leaves both at 7.
    QString variant(const QString& productId) {
        const QString id = freshId();
        auto row = ProductVariantsCompanion::insert(id, productId, "Large");
        row.quantity = 5.0;
        await(ctx.db->insert(ctx.db->productVariants(), row));
        return id;
    }
    // The unit row carries no factor here; order() puts the 12 on the order line itself.
    QString unit() {
        const QString id = freshId();
        await(ctx.db->insert(ctx.db->units(), UnitsCompanion::insert(id, "Box")));
        return id;
    }
    // A stored order of `lines` on one product (its variant or its box as the
    // line says), as a pull would leave it.
    QString order(const QString& status, const QList<Line>& lines,
                  const std::optional<QString>& serverId = {},
                  const std::optional<QString>& supplierServerId = {}) {
        // The product is known to the server exactly when the order is, under the id 50. The
        // supplier's server id is a separate argument, so an order can have one while its supplier
        // has none.
        productId = product(serverId ? std::optional<QString>("50") : std::nullopt);
        const QString supplierId = supplier(supplierServerId);
        const QString id = freshId();
        // The number PO-0007 comes back in the voucher's description, and postsTheVoucher compares
        // that text exactly.
        auto row = PurchaseOrdersCompanion::insert(id, "PO-0007", supplierId,
                                                   QDateTime(QDate(2026, 3, 7), QTime(10, 30)));
        row.status = status;
        row.serverId = serverId;
        row.synced = true;
        await(ctx.db->insert(ctx.db->purchaseOrders(), row));
        for (const Line& line : lines) {
            // The stored line total is quantity times price, without tax or discount. For 3 at 10
            // with a tax of 3 it is 30, while the invoice shows 33, so the expected amounts cannot
            // come from this column alone.
            auto item = PurchaseOrderItemsCompanion::insert(freshId(), id, productId, line.quantity,
                                                            line.price, line.quantity * line.price);
            item.tax = line.tax;
            item.discount = line.discount;
            if (line.kind == "variant") {
                // Overwritten by each variant line, so after an order with several of them the
                // member names the last.
                variantId = variant(productId);
                item.variantId = variantId;
            } else if (line.kind == "box") {
                // The quantity stays in boxes and the factor turns it into pieces on receipt: 2
                // boxes bring 24.
                item.unitId = unit();
                item.conversionFactor = 12.0;
            }
            await(ctx.db->insert(ctx.db->purchaseOrderItems(), item));
        }
        return id;
    }
    double number(const QString& sql, const SqlArgs& args = {}) {
        return sqlToReal(await(ctx.db->run([=](Session& s) { return s.scalar(sql, args); })));
    }
    QString text(const QString& sql, const SqlArgs& args = {}) {
        return sqlToText(await(ctx.db->run([=](Session& s) { return s.scalar(sql, args); })));
    }
    // Sorted by id because the cases address rows by position, for example rows[3] for the
    // invoice. They rely on ids rising in the order the rows were queued.
    QList<SyncQueueData> queued() {
        QList<SyncQueueData> rows = await(ctx.queue->getAll());
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.id < b.id; });
        return rows;
    }
    // What a refusal must leave as it was: stock, statuses, vouchers, queue,
    // balances.
    QString state() {
        // Joins the values into one text so that a single comparison covers all of these tables.
        // In SQLite group_concat over no rows is NULL, and NULL joined with || makes the whole
        // text NULL, hence the ifnull for variants, which a plain order does not have.
        return text("SELECT (SELECT group_concat(quantity) FROM products) || '|' || "
                    "(SELECT ifnull(group_concat(quantity), '') FROM product_variants) || '|' || "
                    "(SELECT group_concat(status) FROM purchase_orders) || '|' || "
                    "(SELECT COUNT(*) FROM vouchers) || '|' || (SELECT COUNT(*) FROM "
                    "voucher_items) || '|' || (SELECT COUNT(*) FROM sync_queue) || '|' || "
                    "(SELECT group_concat(current_balance) FROM accounts)");
    }
    // Runs the invoice and turns its outcome into text: the message of a RefusedError, the part of
    // what() before the first colon for other exceptions, or a fixed marker on success. Handlers
    // are tried from the top, so the cash refusal is named by its kind whatever the handlers below
    // would make of it.
    QString refusal(const QString& orderId, double paid = 0) {
        try {
            await(service.createFromPurchaseOrder(orderId, paid));
        } catch (const CashNegativeBalanceException& e) {
            // The voucher's own refusal, named by its kind.
            return QString::fromUtf8(e.what()).section(':', 0, 0);
        } catch (const RefusedError& e) {
            return e.message();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what()).section(':', 0, 0);
        }
        return "<no error>";
    }

    // Filled in by chart() and order() and empty until then. The product and variant are those of
    // the latest order() call.
    QString inventory, payable, vat, productId, variantId;
};

} // namespace

// Lets addColumn and QFETCH carry these types in a QVariant. The macro has to stand outside any
// namespace and before the first use of the type in that way.
Q_DECLARE_METATYPE(Line)
Q_DECLARE_METATYPE(QList<Line>)

class TestPurchaseInvoiceService : public QObject {
    Q_OBJECT

private slots:
    // The voucher posts the rounded subtotal to inventory, the tax to VAT
    // input and their sum to payables; discounts do not enter, quantities
    // are truncated, and the preview shows the same amounts.
    void postsTheVoucher_data() {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("posted");  // account:debit/credit, in line order
        QTest::addColumn<QString>("preview"); // quantity rate total per line
        // The subtotal is 3 x 10 = 30 and the tax 3, a rate of 3 / 30 = 10.0, which makes 33. Had
        // the discount of 5 counted, payables would show 28.
        QTest::newRow("tax, discount ignored")
            << QList<Line>{{.quantity = 3, .price = 10, .tax = 3, .discount = 5}}
            << "inventory:30/0 vat:3/0 payable:0/33"
            << "3 10.0 33";
        // With no tax there is no VAT line at all, rather than one with zero amounts.
        QTest::newRow("no tax: two lines")
            << QList<Line>{{.quantity = 2, .price = 10}} << "inventory:20/0 payable:0/20"
            << "2 0.0 20";
        // 2.7 is cut to 2 and not rounded to 3, so the subtotal is 20. The tax amount is kept as
        // stored, and the rate is worked out on the cut quantity: 2 / 20 = 10.0.
        QTest::newRow("quantity truncated") << QList<Line>{{.quantity = 2.7, .price = 10, .tax = 2}}
                                            << "inventory:20/0 vat:2/0 payable:0/22"
                                            << "2 10.0 22";
        // Rounding happens once, on the sum: 0.333 + 0.333 = 0.666 becomes 0.67. Rounding line by
        // line would post 0.33 + 0.33 = 0.66. The preview lines keep their unrounded 0.333.
        QTest::newRow("rounded to the currency")
            << QList<Line>{{.quantity = 1, .price = 0.333}, {.quantity = 1, .price = 0.333}}
            << "inventory:0.67/0 payable:0/0.67"
            << "1 0.0 0.333,1 0.0 0.333";
    }
    void postsTheVoucher() {
        QFETCH(QList<Line>, lines);
        QFETCH(QString, posted);
        QFETCH(QString, preview);
        Fixture f;
        f.chart();
        f.ctx.connectivitySource->goOffline();
        const QString orderId = f.order("approved", lines);

        // Read before the invoice is made, while the order is still approved, so the amounts
        // posted afterwards are checked against a preview that could not have been taken from the
        // voucher.
        const PurchaseInvoiceSummary summary = await(f.service.getInvoiceSummary(orderId));
        QStringList shown;
        for (const auto& item : summary.items)
            shown << QString("%1 %2 %3")
                         .arg(item.quantity)
                         .arg(PurchaseInvoiceService::decimalText(item.taxRate))
                         .arg(item.lineTotal);
        QCOMPARE(shown.join(','), preview);
        QCOMPARE(summary.grandTotal, summary.subtotal + summary.taxTotal);

        const QString voucherId = await(f.service.createFromPurchaseOrder(orderId, 0));
        const Voucher voucher = *await(f.vouchers.getById(voucherId));
        QCOMPARE(voucher.type, QString("PURCHASE_PV"));
        QCOMPARE(voucher.status, QString("approved"));
        QCOMPARE(voucher.description.value_or(""), QString("Purchase Invoice from PO-0007"));
        QCOMPARE(voucher.contactId.value_or(""),
                 f.text("SELECT supplier_id FROM purchase_orders WHERE id = ?", {orderId}));
        // An account outside these three gets an empty name, so a line posted to the wrong place
        // shows up as a mismatch in the joined text.
        const QHash<QString, QString> names{
            {f.inventory, "inventory"}, {f.vat, "vat"}, {f.payable, "payable"}};
        QStringList lineTexts;
        for (const VoucherItem& item : await(f.vouchers.getVoucherItems(voucherId)))
            lineTexts << QString("%1:%2/%3")
                             .arg(names.value(item.accountId))
                             .arg(item.debit)
                             .arg(item.credit);
        // Comparing the joined text pins the number of lines and their order as well as the
        // amounts.
        QCOMPARE(lineTexts.join(' '), posted);
        // Approved: payables owe the grand total.
        QCOMPARE(f.number("SELECT current_balance FROM accounts WHERE id = ?", {f.payable}),
                 summary.grandTotal);
        // The same call that posts the voucher also closes the order, which is what makes a second
        // invoice impossible.
        QCOMPARE(f.text("SELECT status FROM purchase_orders WHERE id = ?", {orderId}),
                 QString("received"));
    }

    // Each line moves its whole quantity times its unit's factor, on its
    // variant (the product then holds its variants' sum) or on the product.
    void receivesTheStock_data() {
        QTest::addColumn<Line>("line");
        QTest::addColumn<double>("product");
        // -1 stands for a line without a variant, and the variant's stock is then not looked at.
        QTest::addColumn<double>("variant");
        // Stock takes whole pieces: 2.7 counts as 2, so 5 becomes 7.
        QTest::newRow("plain") << Line{.quantity = 2.7} << 7.0 << -1.0;
        // 2 boxes x 12 pieces = 24, added to the 5 in stock, gives 29.
        QTest::newRow("box of 12") << Line{.quantity = 2, .kind = "box"} << 29.0 << -1.0;
        QTest::newRow("variant") << Line{.quantity = 2, .kind = "variant"} << 7.0 << 7.0;
    }
    void receivesTheStock() {
        QFETCH(Line, line);
        QFETCH(double, product);
        QFETCH(double, variant);
        Fixture f;
        f.chart();
        f.ctx.connectivitySource->goOffline();
        const QString orderId = f.order("approved", {line});
        await(f.service.createFromPurchaseOrder(orderId, 0));
        QCOMPARE(f.number("SELECT quantity FROM products WHERE id = ?", {f.productId}), product);
        if (variant >= 0)
            QCOMPARE(f.number("SELECT quantity FROM product_variants WHERE id = ?", {f.variantId}),
                     variant);
        // A comparison in SQLite yields 1 or 0, so the minimum is 1 only if each line of the order
        // is fully received. In the plain row the received quantity matches the stored one even
        // though stock rose by just 2.
        QCOMPARE(f.number("SELECT MIN(received_quantity = quantity) FROM purchase_order_items "
                          "WHERE purchase_order_id = ?",
                          {orderId}),
                 1.0);
    }

    // A refusal anywhere, an approval refused after the voucher, the stock
    // and the status were written included, leaves everything as it was.
    void refusesWritingNothing_data() {
        // The chart column selects which accounts exist. In a message, <p> stands for the
        // product's id, which is not known until the order is stored.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("message");
        // Comes to 2 x 10 + 2 = 22, which leaves room for the 20 that the test pays.
        const QList<Line> taxed{{.quantity = 2, .price = 10, .tax = 2}};
        QTest::newRow("draft") << "draft" << taxed << "full"
                               << "Only approved/sent Purchase Orders can be invoiced. Current "
                                  "status: draft";
        QTest::newRow("received") << "received" << taxed << "full"
                                  << "Only approved/sent Purchase Orders can be invoiced. Current "
                                     "status: received";
        QTest::newRow("no lines") << "approved" << QList<Line>{} << "full"
                                  << "Purchase Order has no items";
        // 0.5 is cut to 0 before the check, and the message shows the cut value. The order is
        // "sent", so this row also shows that status getting past the status check.
        QTest::newRow("half a unit") << "sent" << QList<Line>{{.quantity = 0.5}} << "full"
                                     << "Invalid quantity (0) for product <p>";
        // "partial" gets past the status check too, although the refusal text for other statuses
        // names only approved and sent.
        QTest::newRow("negative price")
            << "partial" << QList<Line>{{.quantity = 1, .price = -2.5}} << "full"
            << "Invalid unit price (-2.5) for product <p>";
        // A whole price is still written with one decimal, -5.0 and not -5.
        QTest::newRow("whole negative price")
            << "approved" << QList<Line>{{.quantity = 1, .price = -5}} << "full"
            << "Invalid unit price (-5.0) for product <p>";
        QTest::newRow("no inventory account")
            << "approved" << taxed << "none"
            << "Default inventory account not found. Please configure account defaults.";
        QTest::newRow("no payables account")
            << "approved" << taxed << "inventory only"
            << "Default accounts payable account not found. Please configure account defaults.";
        // The account is demanded because the order is taxed; the inventory and payables accounts
        // are both there.
        QTest::newRow("tax without a VAT account")
            << "approved" << taxed << "no vat"
            << "VAT Input account not found. Please configure vat_input default or account code "
               "16.";
        // A price of 0 passes the price check, which turns away negatives, so it is the voucher
        // that refuses an invoice worth nothing. The message here is a marker: the test asks for
        // some refusal, not for its wording.
        QTest::newRow("nothing to post")
            << "approved" << QList<Line>{{.quantity = 1, .price = 0}} << "full"
            << "<voucher refused>";
        QTest::newRow("approval refused") << "approved" << taxed << "cash payables"
                                          << "CashNegativeBalanceException";
    }
    void refusesWritingNothing() {
        QFETCH(QString, status);
        QFETCH(QList<Line>, lines);
        QFETCH(QString, chart);
        QFETCH(QString, message);
        Fixture f;
        // "none" matches no branch and leaves the order without accounts.
        if (chart == "full" || chart == "no vat")
            f.chart(chart == "full");
        else if (chart == "inventory only")
            f.account("1400", "debit", "inventory");
        else if (chart == "cash payables") {
            // Payables kept on a cash account: the credit would take it below 0.
            f.account("1400", "debit", "inventory");
            f.account("1600", "debit", "vat_input");
            // The debit nature makes a credit lower the balance, so the invoice's 22 would take it
            // from 0 to -22.
            f.account("1110", "debit", "accounts_payable");
        }
        // The order has a server id and the Fixture stays online, so a request could go out at
        // once. That gives the last check, that no approval reached the server, its meaning.
        const QString orderId = f.order(status, lines, QString("9"));
        // Taken after the accounts and the order are stored, so any difference later comes from
        // the refused call.
        const QString before = f.state();
        // Something paid, within the total where there is one, so that the
        // refusal asked for is the one met.
        QString refused = f.refusal(orderId, message == "<voucher refused>" ? 0 : 20);
        if (message == "<voucher refused>")
            QVERIFY2(!refused.isEmpty() && refused != "<no error>", qPrintable(refused));
        else
            QCOMPARE(refused, QString(message).replace("<p>", f.productId));
        QCOMPARE(f.state(), before);
        QVERIFY(f.ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/purchase/order/approve")
                    .isEmpty());
    }

    // A supplier or product the server deleted (a deletion pull removed it)
    // can never be named to it: the invoice is refused, naming it, and
    // nothing is written.
    void refusesAGoneRecord_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("message");
        QTest::newRow("product") << "products"
                                 << "The product \"%1\" no longer exists; it was deleted on the "
                                    "server";
        QTest::newRow("supplier") << "contacts"
                                  << "The supplier \"%1\" no longer exists; it was deleted on "
                                     "the server";
    }
    void refusesAGoneRecord() {
        QFETCH(QString, table);
        QFETCH(QString, message);
        Fixture f;
        f.chart();
        const QString orderId = f.order("approved", {{.quantity = 2, .price = 10}}, QString("9"));
        const QString gone =
            table == "products"
                ? f.productId
                : f.text("SELECT supplier_id FROM purchase_orders WHERE id = ?", {orderId});
        // Removes the row directly, leaving the order in place with an id that no longer leads
        // anywhere.
        await(f.ctx.db->run([=](Session& s) {
            s.customUpdate(QStringLiteral("DELETE FROM \"%1\" WHERE id = ?").arg(table), {gone},
                           {table});
        }));
        const QString before = f.state();
        // A default-constructed QLocale takes on the current default, so this keeps it for
        // restoring. The restore comes before the comparisons because a failing QCOMPARE returns
        // from the function and would leave the changed locale to later cases.
        const QLocale language;
        QLocale::setDefault(QLocale(QLocale::English));
        const QString refused = f.refusal(orderId);
        QLocale::setDefault(language);
        QCOMPARE(refused, message.arg(gone));
        QCOMPARE(f.state(), before);
    }

    // Offline everything is queued, each change under its own key; the
    // invoice names every record by its server id, else its local id, and
    // carries the paid amount only when one was paid.
    void queuesTheRequests_data() {
        // Placeholders stand for local ids made during the test: <o> the order, <s> the supplier,
        // <pr> the product, <u> the unit.
        QTest::addColumn<bool>("serverIds");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("invoice");
        // Server ids made of digits go out as JSON numbers, local ids as strings. The unit has no
        // server id in either row, so it is named locally even here. The 22 paid is 2 x 10 + 2,
        // the full total.
        QTest::newRow("held by the server, paid in full")
            << true << 22.0
            << R"({"purchase_order_id":9,"supplier_id":31,"items":[{"product_id":50,"quantity":2,)"
               R"("unit_price":10.0,"tax_rate":10.0,"tax_amount":2.0,"line_total":22.0,"unit_id":"<u>"}],)"
               R"("status":"approved","paid_amount":22.0,"payment_method":"cash"})";
        // With nothing paid the paid_amount key is absent rather than 0, while payment_method is
        // sent all the same.
        QTest::newRow("local ids, unpaid")
            << false << 0.0
            << R"({"purchase_order_id":"<o>","supplier_id":"<s>","items":[{"product_id":"<pr>",)"
               R"("quantity":2,"unit_price":10.0,"tax_rate":10.0,"tax_amount":2.0,"line_total":22.0,)"
               R"("unit_id":"<u>"}],"status":"approved","payment_method":"cash"})";
    }
    void queuesTheRequests() {
        QFETCH(bool, serverIds);
        QFETCH(double, paid);
        QFETCH(QString, invoice);
        Fixture f;
        f.chart();
        f.ctx.connectivitySource->goOffline();
        const QString orderId =
            f.order("approved", {{.quantity = 2, .price = 10, .tax = 2, .kind = "box"}},
                    serverIds ? std::optional<QString>("9") : std::nullopt,
                    serverIds ? std::optional<QString>("31") : std::nullopt);
        const QString voucherId = await(f.service.createFromPurchaseOrder(orderId, paid));

        const auto rows = f.queued();
        QStringList kinds;
        QSet<QString> keys;
        for (const auto& row : rows) {
            kinds << row.entityType + " " + row.endpoint + " " + row.status;
            keys.insert(row.idempotencyKey);
        }
        // One invoice queues four changes in a fixed order: voucher, order approval, voucher
        // again, invoice. The invoice comes last, behind the records it builds on.
        QCOMPARE(kinds.size(), 4);
        QCOMPARE(kinds[0].section(' ', 0, 0), QString("voucher"));
        QCOMPARE(kinds[1], QString("purchase_order /purchase/order/approve pending"));
        QCOMPARE(kinds[2].section(' ', 0, 0), QString("voucher"));
        QCOMPARE(kinds[3], QString("purchase_invoice /purchase/invoice/store pending"));
        // The keys are gathered in a set, so four entries mean that no two rows share one.
        QCOMPARE(keys.size(), 4);
        // The invoice is filed under the voucher's id, the same id that createFromPurchaseOrder
        // returned.
        QCOMPARE(rows[3].entityId, voucherId);
        const QString unitId = f.text(
            "SELECT unit_id FROM purchase_order_items WHERE purchase_order_id = ?", {orderId});
        QString expected = invoice;
        expected.replace("<o>", orderId)
            .replace("<s>",
                     f.text("SELECT supplier_id FROM purchase_orders WHERE id = ?", {orderId}))
            .replace("<pr>", f.productId)
            .replace("<u>", unitId);
        // Compared as text, so the order of the keys and the form of the numbers count: a price is
        // 10.0 but a quantity is 2.
        QCOMPARE(rows[3].payload, expected);
        QVERIFY(f.ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/purchase/invoice/store")
                    .isEmpty());
    }

    // Online, the voucher's creation and the order's change go at once under
    // their queued keys: a confirmation completes the row, a refusal leaves it
    // to the push under the same key. The invoice waits for the push.
    void sendsWhatMayBeSent_data() {
        QTest::addColumn<int>("orderAnswer");
        QTest::newRow("confirmed") << 200;
        QTest::newRow("refused") << 500;
    }
    void sendsWhatMayBeSent() {
        QFETCH(int, orderAnswer);
        Fixture f;
        f.chart();
        const QString orderId =
            f.order("approved", {{.quantity = 2, .price = 10}}, QString("9"), QString("31"));
        // Only the order's approval gets the scripted answer; other requests are stored, so the
        // voucher is confirmed in both rows.
        f.ctx.sync.setScript([orderAnswer](const RecordedRequest& r) {
            if (r.path.endsWith("/purchase/order/approve") && orderAnswer >= 300)
                return FakeSyncServer::Outcome::refused(
                    FakeResponse::json(orderAnswer, JsonObject{{"message", "no"}}));
            return FakeSyncServer::Outcome::stored();
        });
        await(f.service.createFromPurchaseOrder(orderId, 0));

        const auto rows = f.queued();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].entityType, QString("voucher"));
        QCOMPARE(rows[0].status, QString("completed"));
        const auto sent =
            f.ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/purchase/order/approve");
        // One request even after a 500: the call itself does not try again.
        QCOMPARE(sent.size(), 1);
        // The request carries the key already stored in the queue, so a later push of the same row
        // repeats the key.
        QCOMPARE(QString::fromUtf8(sent[0].header("Idempotency-Key")), rows[1].idempotencyKey);
        QCOMPARE(rows[1].status, QString(orderAnswer < 300 ? "completed" : "pending"));
        // Stays pending even when the voucher and the order were both confirmed at once.
        QCOMPARE(rows[3].status, QString("pending"));
        QVERIFY(f.ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/purchase/invoice/store")
                    .isEmpty());
    }

    // No more is paid than the invoice's grand total, counted in the base
    // currency's units: above it the invoice is refused in the language in
    // force, naming the total, and nothing is written or queued; up to it
    // the amount is queued as paid.
    void paidAmountIsBoundedByTheTotal_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("more than the total")
            << "en" << 40.0 << "Paid amount cannot be more than the grand total (33.00)";
        // In cents this is 3301 against 3300, the smallest excess that is refused. The total is 3
        // x 10 + 3 = 33, with the discount of 5 left out.
        QTest::newRow("a cent more")
            << "en" << 33.01 << "Paid amount cannot be more than the grand total (33.00)";
        // The wording follows the default locale, but the amount keeps Latin digits and a point.
        QTest::newRow("more, in Arabic")
            << "ar" << 40.0
            << QString::fromUtf8("لا يمكن أن يزيد المبلغ المدفوع عن الإجمالي النهائي (33.00)");
        // An empty refusal marks a payment that must be accepted.
        QTest::newRow("the total itself") << "en" << 33.0 << "";
        // 33.004 comes to 3300 whole cents and so is not above the total. It is queued as given,
        // not rounded to 33.
        QTest::newRow("less than a cent over") << "en" << 33.004 << "";
        QTest::newRow("part of it") << "en" << 12.5 << "";
    }
    void paidAmountIsBoundedByTheTotal() {
        QFETCH(QString, language);
        QFETCH(double, paid);
        QFETCH(QString, refusal);
        Fixture f;
        f.chart();
        f.ctx.connectivitySource->goOffline();
        const QString orderId =
            f.order("approved", {{.quantity = 3, .price = 10, .tax = 3, .discount = 5}});
        const QString before = f.state();
        // Kept and put back around the one call, ahead of the comparisons, as in
        // refusesAGoneRecord.
        const QLocale previous;
        QLocale::setDefault(QLocale(language == "ar" ? QLocale::Arabic : QLocale::English));
        const QString refused = f.refusal(orderId, paid);
        QLocale::setDefault(previous);
        if (!refusal.isEmpty()) {
            QCOMPARE(refused, refusal);
            QCOMPARE(f.state(), before);
            return;
        }
        QCOMPARE(refused, QString("<no error>"));
        const auto rows = f.queued();
        // The invoice is the last change queued, so its payload is the one to read the paid amount
        // from.
        QCOMPARE(rows.last().entityType, QString("purchase_invoice"));
        QCOMPARE(QJsonDocument::fromJson(rows.last().payload.toUtf8())["paid_amount"].toDouble(),
                 paid);
    }

    // The second of two invoices of one order is refused and writes nothing.
    void refusesASecondInvoice() {
        Fixture f;
        f.chart();
        f.ctx.connectivitySource->goOffline();
        const QString orderId = f.order("approved", {{.quantity = 2, .price = 10}});
        // Both calls are made before either is awaited, so the second is asked for without knowing
        // how the first ended. The case expects them to take effect in the order made.
        auto first = f.service.createFromPurchaseOrder(orderId, 0);
        auto second = f.service.createFromPurchaseOrder(orderId, 0);
        await(std::move(first));
        const QString before = f.state();
        QString refused;
        try {
            await(std::move(second));
        } catch (const PurchaseInvoiceException& e) {
            refused = e.message();
        }
        QCOMPARE(refused,
                 QString("Only approved/sent Purchase Orders can be invoiced. Current status: "
                         "received"));
        QCOMPARE(f.state(), before);
        // The snapshot was taken after both calls had been made, so by itself it could already
        // include a second receipt. The plain number rules that out: 5 + 2 = 7, where receiving
        // twice would give 9.
        QCOMPARE(f.number("SELECT quantity FROM products WHERE id = ?", {f.productId}), 7.0);
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included below
// it.
LUMORA_TEST_GUILESS_MAIN(TestPurchaseInvoiceService)
#include "tst_purchase_invoice_service.moc"
