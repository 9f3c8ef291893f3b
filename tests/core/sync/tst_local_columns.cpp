// What a pull keeps of a stored document: every local column of every kind,
// pulled over a row with and without a change of it still out.

#include "core/sync/local_columns.h"
#include "core/sync/sync_queue_dao.h"
#include "support/await.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QTest>

namespace {

// How one kind is stored, served and pulled.
struct KindSetup {
    // Goes into the queued change, which names a row by this singular type plus its local id; the
    // key used to look the setup up is the plural table name.
    QString entityType;
    // Both the path the fake answer is registered under and the one whose requests are counted
    // after the pull.
    QString path;
    // The member of the answer that holds the rows: "orders" gives {"total": 1, "orders": [...]}.
    QString listKey;
    // A pointer to member, so that one test body can run the pull of whichever kind the data row
    // names.
    QCoro::Task<void> (DataSyncService::*pull)();
    // The server's copy of the stored row, before the case's own members.
    QByteArray served;
};

// Looks a kind up by its table name. An unknown kind gives an empty setup whose pull is null, so a
// new kind in cases() needs an entry here and a branch in storeRow.
KindSetup setupOf(const QString& kind) {
    static const QHash<QString, KindSetup> setups{
        {"orders",
         {"order", "/order/list", "orders", &DataSyncService::syncOrders,
          R"("order_id": 1, "order_amount": 50, "order_status": "completed")"}},
        {"purchase_orders",
         {"purchase_order", "/purchase/order/list", "purchase_orders",
          &DataSyncService::syncPurchaseOrders,
          R"("id": 1, "supplier_id": 3, "status": "approved", "invoice_status": "no")"}},
        {"sales_returns",
         {"sales_return", "/sales-return/list", "sales_returns", &DataSyncService::syncSalesReturns,
          R"("id": 1, "contact_id": 3, "status": "draft")"}},
        {"purchase_returns",
         {"purchase_return", "/purchase-return/list", "purchase_returns",
          &DataSyncService::syncPurchaseReturns,
          R"("id": 1, "supplier_id": 3, "status": "draft")"}},
        {"vouchers",
         {"voucher", "/vouchers", "vouchers", &DataSyncService::syncVouchers,
          R"("id": 1, "contact_id": 3, "status": "draft", "amount": 10)"}},
        {"stock_takes",
         {"stock_take", "/stock-take/list", "stock_takes", &DataSyncService::syncStockTakes,
          R"("id": 1, "status": "in_progress")"}},
        {"payrolls",
         {"payroll", "/hr/payroll/list", "payrolls", &DataSyncService::syncPayroll,
          R"("id": 1, "month": 3, "year": 2026, "status": "draft")"}},
    };
    return setups.value(kind);
}

// Only fills the date some insert calls ask for; the cases bring their own values for the columns
// they check.
const QDateTime stamp(QDate(2026, 3, 10), QTime(9, 0));

// The stored row "local-1" of `kind`, known to the server as "1".
void storeRow(Session& s, const QString& kind) {
    // The tests' UPDATE, the queued change and storedText repeat this id, so it can't be changed
    // here alone.
    const QString id = QStringLiteral("local-1");
    // Equals the id in every served copy ("order_id" for orders, "id" elsewhere), which is what
    // ties the pulled item to this row.
    const QString serverId = QStringLiteral("1");
    // Each kind has its own companion and table type, hence a branch apiece; a kind without one
    // stores nothing.
    if (kind == "orders") {
        auto row = OrdersCompanion::insert(id, 50.0);
        row.serverId = serverId;
        s.insert(Order::table(), row);
    } else if (kind == "purchase_orders") {
        // Refers to contact-3, which storeLinkedRecords stores; both tests call that first.
        auto row = PurchaseOrdersCompanion::insert(id, "PO-1", "contact-3", stamp);
        row.serverId = serverId;
        s.insert(PurchaseOrder::table(), row);
    } else if (kind == "sales_returns") {
        auto row = SalesReturnsCompanion::insert(id, "SR-1", stamp);
        row.serverId = serverId;
        s.insert(SalesReturn::table(), row);
    } else if (kind == "purchase_returns") {
        auto row = PurchaseReturnsCompanion::insert(id, "PR-1", stamp);
        row.serverId = serverId;
        s.insert(PurchaseReturn::table(), row);
    } else if (kind == "vouchers") {
        auto row = VouchersCompanion::insert(id, "V-1", "JV", stamp);
        row.serverId = serverId;
        s.insert(Voucher::table(), row);
    } else if (kind == "stock_takes") {
        auto row = StockTakesCompanion::insert(id, "ST-1", stamp);
        row.serverId = serverId;
        s.insert(StockTake::table(), row);
    } else if (kind == "payrolls") {
        // Month 3 of 2026 is also what the served payroll says, so the two copies describe the
        // same period.
        auto row = PayrollsCompanion::insert(id, "PAY-1", 3, 2026);
        row.serverId = serverId;
        s.insert(Payroll::table(), row);
    }
}

// Contacts "3" and "4", sales "70" and "71", as earlier pulls left them.
void storeLinkedRecords(Session& s) {
    // The served copies name contact 3 while the cases store contact-4, so a kept link can't be
    // mistaken for a pulled one. No contact has the server id 404 that some cases send.
    for (const char* id : {"3", "4"}) {
        auto contact = ContactsCompanion::insert(QString("contact-") + id, "Sam");
        contact.serverId = QString(id);
        s.insert(Contact::table(), contact);
    }
    // order-70 is the link a return starts with and 71 the one a case serves, so reading order-71
    // afterwards shows the server's id turned into the local one.
    for (const char* id : {"70", "71"}) {
        auto order = OrdersCompanion::insert(QString("order-") + id, 20.0);
        order.serverId = QString(id);
        s.insert(Order::table(), order);
    }
}

// Reads one column of the row "local-1" as text, so that text, number and date columns all compare
// with the strings in cases(). The id matters for orders, where order-70 and order-71 share the
// table. A null reads as "<null>", which keeps it apart from an empty string.
QString storedText(AppDatabase& db, const QString& kind, const QString& column) {
    // Names from the test's own table, never from outside.
    return awaitTask(db.run([kind, column](Session& s) {
        const SqlValue value =
            s.scalar(QStringLiteral("SELECT CAST(\"%1\" AS TEXT) FROM \"%2\" WHERE id = 'local-1'")
                         .arg(column, kind),
                     {});
        return isNull(value) ? QStringLiteral("<null>") : sqlToText(value);
    }));
}

// One local column pulled over: the stored value, the server's members, and
// what the row holds after the pull without and with a change of it out.
struct Case {
    // The table name, used in the SQL and as the key for setupOf.
    const char* kind;
    const char* column;
    // Written to the column before the pull, bound as text whatever the column holds.
    const char* local;
    // JSON members without braces, added after those of the kind's setup; empty means the server
    // sends nothing more.
    const char* served;
    const char* without;
    const char* withChange;
};

// The one table behind both pullOverAStoredRow_data and everyLocalColumnHasItsCase: a row added
// here runs as a test and also counts as coverage of its column.
const QList<Case>& cases() {
    // Three patterns recur. A status follows the server unless a change is out: a stored
    // "cancelled" becomes "completed", or stays "cancelled". A column the server leaves out, or a
    // link to an unknown id such as 404, keeps the stored value either way. A value the server
    // does send and the pull can use wins even with a change out, as with po_number "PO-9". For
    // the order number, the served local_id gives its first eight characters in capitals,
    // F7AB809F, in place of "1".
    static const QList<Case> list = {
        {"orders", "order_status", "cancelled", "", "completed", "cancelled"},
        {"orders", "paid_amount", "60.0", R"("paid_amount": 50)", "60.0", "60.0"},
        // A sale pulled before its local id was named, then named: it takes
        // the number it was made under on the other till.
        {"orders", "number", "BE615648", "", "BE615648", "BE615648"},
        {"orders", "number", "1", R"("local_id": "f7ab809f-0000-4000-8000-00000000a001")",
         "F7AB809F", "F7AB809F"},

        {"purchase_orders", "status", "received", "", "approved", "received"},
        {"purchase_orders", "invoice_status", "invoiced", "", "no", "invoiced"},
        {"purchase_orders", "po_number", "PO-2026-0007", "", "PO-2026-0007", "PO-2026-0007"},
        {"purchase_orders", "po_number", "PO-2026-0007", R"("po_number": "PO-9")", "PO-9", "PO-9"},
        {"purchase_orders", "supplier_id", "contact-4", R"("supplier_id": 404)", "contact-4",
         "contact-4"},
        {"purchase_orders", "expected_date", "1773129600", "", "1773129600", "1773129600"},

        {"sales_returns", "status", "approved", "", "draft", "approved"},
        {"sales_returns", "order_id", "order-70", "", "order-70", "order-70"},
        {"sales_returns", "order_id", "order-70", R"("order_id": 404)", "order-70", "order-70"},
        {"sales_returns", "order_id", "order-70", R"("order_id": 71)", "order-71", "order-71"},
        {"sales_returns", "return_number", "SR-2026-0003", "", "SR-2026-0003", "SR-2026-0003"},
        {"sales_returns", "contact_id", "contact-4", R"("contact": {"id": 404})", "contact-4",
         "contact-4"},
        {"sales_returns", "refund_method", "card", "", "card", "card"},
        {"sales_returns", "voucher_id", "voucher-9", "", "voucher-9", "voucher-9"},

        {"purchase_returns", "status", "reversed", "", "draft", "reversed"},
        {"purchase_returns", "return_number", "PR-2026-0002", "", "PR-2026-0002", "PR-2026-0002"},
        {"purchase_returns", "contact_id", "contact-4", R"("supplier_id": 404)", "contact-4",
         "contact-4"},
        {"purchase_returns", "voucher_id", "voucher-9", "", "voucher-9", "voucher-9"},
        {"purchase_returns", "purchase_invoice_id", "invoice-2", "", "invoice-2", "invoice-2"},

        {"vouchers", "status", "approved", "", "draft", "approved"},
        {"vouchers", "voucher_number", "PV-2026-0004", "", "PV-2026-0004", "PV-2026-0004"},
        {"vouchers", "type", "PURCHASE_PV", "", "PURCHASE_PV", "PURCHASE_PV"},
        {"vouchers", "type", "PURCHASE_PV", R"("type": "RV")", "RV", "RV"},
        {"vouchers", "contact_id", "contact-4", R"("contact_id": 404)", "contact-4", "contact-4"},
        {"vouchers", "tax_amount", "1.5", R"("tax_amount": 9)", "1.5", "1.5"},
        {"vouchers", "tax_config_id", "tax-1", "", "tax-1", "tax-1"},
        {"vouchers", "hash", "abc", "", "abc", "abc"},

        {"stock_takes", "status", "completed", "", "in_progress", "completed"},
        {"stock_takes", "reference", "ST-2026-0001", "", "ST-2026-0001", "ST-2026-0001"},

        {"payrolls", "status", "paid", "", "draft", "paid"},
        {"payrolls", "reference", "PAY-2026-03", "", "PAY-2026-03", "PAY-2026-03"},
        {"payrolls", "reference", "PAY-2026-03", R"("reference": "P-3")", "P-3", "P-3"},
    };
    return list;
}

} // namespace

// Qt Test runs the private slots, and calls a slot ending in _data first to fill the rows for the
// slot of the same name; a renamed test must take its _data slot along.
class TestLocalColumns : public QObject {
    Q_OBJECT
private slots:
    void pullOverAStoredRow_data();
    void pullOverAStoredRow();
    void everyLocalColumnHasItsCase();
    void answeredChangesLetThePullThrough_data();
    void answeredChangesLetThePullThrough();
};

// The values streamed into a row must follow the order and types of these columns. The first case
// gives two rows: one without a change that expects "completed" and synced true, one with a change
// that expects "cancelled" and synced false.
void TestLocalColumns::pullOverAStoredRow_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QByteArray>("served");
    QTest::addColumn<bool>("changeOut");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("synced");

    // Each case twice: without a change of the row out, then with one.
    for (const Case& c : cases())
        for (const bool changeOut : {false, true})
            QTest::addRow("%s.%s %s%s", c.kind, c.column, c.served[0] ? c.served : "not sent",
                          changeOut ? ", change out" : "")
                << QString(c.kind) << QString(c.column) << QString(c.local) << QByteArray(c.served)
                << changeOut << QString(changeOut ? c.withChange : c.without) << !changeOut;
}

// Stores the row with its local value, queues a change if asked, serves one item, runs the pull
// and reads the row back. The fixture is made anew for each data row, so no queue entry or stored
// row carries over.
void TestLocalColumns::pullOverAStoredRow() {
    QFETCH(QString, kind);
    QFETCH(QString, column);
    QFETCH(QString, local);
    QFETCH(QByteArray, served);
    QFETCH(bool, changeOut);
    QFETCH(QString, expected);
    QFETCH(bool, synced);

    SyncTestFixture f;
    const KindSetup setup = setupOf(kind);
    awaitTask(f.db.transaction([&](Session& s) {
        storeLinkedRecords(s);
        storeRow(s, kind);
        // Table and column names can't be bound as parameters, so they are put into the text,
        // while the value is bound. Setting synced to 0 lets the check after the pull show whether
        // the pull set it to 1.
        s.customUpdate(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?, synced = 0 WHERE id = ?")
                           .arg(kind, column),
                       {local, QStringLiteral("local-1")}, {kind});
        // The type and local id tie the change to the row. Nothing here checks the payload or
        // endpoint.
        if (changeOut)
            SyncQueueDao::enqueue(s, QueuedChange{.entityType = setup.entityType,
                                                  .entityId = QStringLiteral("local-1"),
                                                  .operation = QStringLiteral("update"),
                                                  .payload = QStringLiteral("{}"),
                                                  .endpoint = QStringLiteral("/change"),
                                                  .method = QStringLiteral("POST")});
    }));
    // The case's members come last on purpose. For a purchase return the item holds "supplier_id":
    // 3 and then "supplier_id": 404, so the case depends on the parser keeping the later of two
    // equal names.
    QByteArray item = "{" + setup.served;
    if (!served.isEmpty())
        item += ", " + served;
    item += "}";
    f.serve(setup.path,
            FakeResponse::json(200, parseJson("{\"total\": 1, \"" + setup.listKey.toUtf8() +
                                              "\": [" + item + "]}")));

    // The parentheses around the ->* expression are needed because a call binds tighter than ->*.
    // The task can't be copied, so it is moved into awaitTask.
    auto pull = (f.service.get()->*setup.pull)();
    awaitTask(std::move(pull));

    // Many cases expect the stored value unchanged, which would also hold if no pull had taken
    // place; the request count rules that out.
    QCOMPARE(f.requestsTo(setup.path).size(), 1);
    QCOMPARE(storedText(f.db, kind, column), expected);
    QCOMPARE(storedText(f.db, kind, QStringLiteral("synced")), QString(synced ? "1" : "0"));
    QCOMPARE(storedText(f.db, kind, QStringLiteral("server_id")), QString("1"));
}

// Compares the sets both ways: a column listed in localColumns() without a case fails, and so does
// a case for a column not listed there.
void TestLocalColumns::everyLocalColumnHasItsCase() {
    // A set, because a column may have several cases: the three for sales_returns.order_id count
    // once.
    QSet<QPair<QString, QString>> tested;
    for (const Case& c : cases())
        tested.insert({c.kind, c.column});
    QSet<QPair<QString, QString>> listed;
    for (const LocalColumn& column : localColumns()) {
        listed.insert({column.kind, column.column});
        // Each listed column must also give its reason; the message names the column that lacks
        // one.
        QVERIFY2(!column.why.isEmpty(), qPrintable(column.kind + "." + column.column));
    }
    QCOMPARE(tested, listed);
}

// A change answered for good (accepted, or refused and given up) is no longer
// out: the pull takes the server's state again.
void TestLocalColumns::answeredChangesLetThePullThrough_data() {
    QTest::addColumn<QString>("status");
    // The casts to qint64 in the rows are needed, since Qt Test checks each value against the
    // column's type. The two "failed" rows differ only here: after 3 retries the change still
    // holds the status back, at maxRetries it no longer does.
    QTest::addColumn<qint64>("retries");
    QTest::addColumn<QString>("expected");
    QTest::newRow("pending") << "pending" << qint64(0) << "received";
    QTest::newRow("being sent") << "in_progress" << qint64(0) << "received";
    QTest::newRow("failed, sent again") << "failed" << qint64(3) << "received";
    QTest::newRow("failed for good") << "failed" << SyncQueueDao::maxRetries << "approved";
    QTest::newRow("accepted") << "completed" << qint64(0) << "approved";
}

// Uses the purchase order status as the probe: stored as "received" and served as "approved", so
// the text read back tells which side won.
void TestLocalColumns::answeredChangesLetThePullThrough() {
    QFETCH(QString, status);
    QFETCH(qint64, retries);
    QFETCH(QString, expected);

    SyncTestFixture f;
    awaitTask(f.db.transaction([&](Session& s) {
        storeLinkedRecords(s);
        storeRow(s, QStringLiteral("purchase_orders"));
        // Needs no WHERE: storeRow added the one purchase order, and the linked records are
        // contacts and sales.
        s.customUpdate(QStringLiteral("UPDATE purchase_orders SET status = 'received'"), {},
                       {QStringLiteral("purchase_orders")});
        const qint64 id = SyncQueueDao::enqueue(
            s, QueuedChange{.entityType = QStringLiteral("purchase_order"),
                            .entityId = QStringLiteral("local-1"),
                            .operation = QStringLiteral("update"),
                            .payload = QStringLiteral("{}"),
                            .endpoint = QStringLiteral("/purchase/order/receive"),
                            .method = QStringLiteral("POST")});
        // The change is queued first and then moved to the state under test, through the id that
        // enqueue returned.
        SyncQueueDao::setStatus(s, id, status);
        SyncQueueDao::addRetries(s, id, int(retries));
    }));
    f.serve("/purchase/order/list", FakeResponse::json(200, parseJson(R"({"purchase_orders": [
                {"id": 1, "supplier_id": 3, "status": "approved"}]})")));

    awaitTask(f.service->syncPurchaseOrders());

    QCOMPARE(storedText(f.db, QStringLiteral("purchase_orders"), QStringLiteral("status")),
             expected);
}

// The .moc include below is needed because a class with Q_OBJECT is declared in this source file
// and not in a header.
LUMORA_TEST_MAIN(TestLocalColumns)
#include "tst_local_columns.moc"
