// Opening real files that are damaged, read-only, locked or missing parts:
// the open fails with a cause and leaves the file as it was, a later try
// opens it once the cause is gone, a missing table is created, and the
// indexes the reads need are there and used.

#include "core/data/pending_orders_count.h"
#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/clock.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/account_statement_repository.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/data/contact_statement_repository.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/payroll_repository.h"
#include "features/products/data/product_lookup.h"
#include "features/products/data/product_repository.h"
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/data/supplier_dues_repository.h"
#include "features/purchasing/data/supplier_payment_repository.h"
#include "features/reports/data/account_reports.h"
#include "features/reports/data/aging_repository.h"
#include "features/reports/data/daily_sales_repository.h"
#include "features/returns/data/return_repository.h"
#include "support/db_test_support.h"
#include "support/log_capture.h"
#include "support/raw_sqlite.h"
#include "support/test_main.h"
#include "support/unusable_files.h"

#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// A file of the current schema holding one product.
void makeGoodFile(const QString& path) {
    // The insert opens the file, which creates the schema. The database object ends with the
    // function, so the callers can damage, lock or edit the file without this connection in the
    // way.
    AppDatabase db(path);
    await(db.insert(db.products(), ProductsCompanion::insert("p1", "Tea", 5.0)));
}

// Every detail line of the query plan of `sql`, its variables left unbound.
QString queryPlan(const QString& path, const QString& sql) {
    // Uses a connection of its own, so the statement does not appear in a test's StatementLog.
    // EXPLAIN QUERY PLAN only describes the query and never runs it, which is why the variables
    // can stay unbound.
    RawSqlite raw(path);
    sqlite3_stmt* statement = nullptr;
    QStringList lines;
    if (sqlite3_prepare_v2(raw.handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1,
                           &statement, nullptr) != SQLITE_OK)
        return "cannot prepare: " + sql;
    // Column 3 is the detail text; the three before it are numbers that link the plan's steps.
    // SQLite owns the text only until the next step, so it is copied into a QString at once.
    while (sqlite3_step(statement) == SQLITE_ROW)
        lines << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 3)));
    // A statement that is still open would keep SQLite from closing the connection properly, so it
    // is finalized before `raw` goes out of scope.
    sqlite3_finalize(statement);
    return lines.join('\n');
}

// Names of indexes made by SQLite itself for primary keys and unique columns start with
// sqlite_autoindex and are left out, which leaves those that allIndexes() can be compared with.
QStringList indexNames(const QString& path) {
    return RawSqlite(path).column(
        "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name");
}

// Sorted here because the query in indexNames sorts by name; for plain ASCII names both sorts give
// the same order.
QStringList expectedIndexNames() {
    QStringList names;
    for (const IndexDefinition& index : AppDatabase::allIndexes())
        names << index.name;
    names.sort();
    return names;
}

} // namespace

// The first half works on the file itself: what an open does when it cannot succeed, and what it
// puts back when something is absent. The second half runs the application's real reads with a
// statement observer attached and then asks SQLite for the plan of each recorded statement, so a
// query changed in a repository is checked without copying its text here.
class TestStorageOpen : public QObject {
    Q_OBJECT

private slots:
    // A read-only folder has the same cause as a read-only file: SQLite keeps its journal beside
    // the database and cannot write without creating it there.
    void unusableFileFailsTheOpenAndIsLeftAlone_data() {
        QTest::addColumn<Unusable>("kind");
        QTest::addColumn<OpenFailureCause>("cause");
        QTest::newRow("random bytes") << Unusable::randomBytes << OpenFailureCause::damaged;
        QTest::newRow("read-only file") << Unusable::readOnlyFile << OpenFailureCause::readOnly;
        QTest::newRow("read-only folder") << Unusable::readOnlyFolder << OpenFailureCause::readOnly;
        QTest::newRow("locked") << Unusable::locked << OpenFailureCause::locked;
    }
    // The state to compare with is recorded after the file was made unusable and before the open,
    // so the only thing that can change it is the attempt to open.
    void unusableFileFailsTheOpenAndIsLeftAlone() {
        QFETCH(Unusable, kind);
        QFETCH(OpenFailureCause, cause);
        TempDatabaseFile file;
        makeGoodFile(file.path());
        // Permission bits do not stop a superuser, so the read-only rows mean something only while
        // the process is bound by them. The object lives until the end of the test, through both
        // the failed open and the restoring.
        UnprivilegedFileAccess access(file.dir.path());
        auto holder = makeUnusable(file.path(), kind);
        // Random bytes change the content, so a checksum taken any earlier would not match. The
        // list of entries next to it catches a journal, a backup or any other file the open might
        // leave in the folder.
        const QByteArray before = fileChecksum(file.path());
        const QStringList entries = QDir(file.dir.path()).entryList(QDir::Files);

        AppDatabase db(file.path());
        // The spy has to be there before open() is called, or the one signal the test counts would
        // be lost.
        QSignalSpy failed(&db, &Database::openFailed);
        QVERIFY_THROWS_EXCEPTION(DatabaseException, await(db.open()));
        QCOMPARE(failed.size(), 1);
        // Checked before the two lines below, which read the cause and the path out of the
        // optional.
        QVERIFY(db.openFailure().has_value());
        QCOMPARE(db.openFailure()->cause, cause);
        QCOMPARE(db.openFailure()->path, file.path());
        // Every later call fails the same way, without trying the file again.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, await(db.select(db.products())));
        QCOMPARE(failed.size(), 1);
        // Closing comes before the checksum, so that the comparison sees the file as the database
        // leaves it and not as it stands while a connection is still held.
        db.close();

        QCOMPARE(fileChecksum(file.path()), before);
        QCOMPARE(QDir(file.dir.path()).entryList(QDir::Files), entries);
        // Also lets the temporary folder be deleted: its files could not be removed while the
        // folder is read-only.
        makeUsableAgain(file.path(), kind, holder);
    }

    // Damage has no row here, because the test expects to find product p1 in the file again once
    // the obstacle is removed.
    void retryOpensOnceTheCauseIsGone_data() {
        QTest::addColumn<Unusable>("kind");
        QTest::newRow("read-only file") << Unusable::readOnlyFile;
        QTest::newRow("read-only folder") << Unusable::readOnlyFolder;
        QTest::newRow("locked") << Unusable::locked;
    }
    // A watch is started while the file cannot be opened and is kept through the whole test. It
    // has to report the error, recover by itself after the second open, and then follow changes
    // like any other watch.
    void retryOpensOnceTheCauseIsGone() {
        QFETCH(Unusable, kind);
        TempDatabaseFile file;
        makeGoodFile(file.path());
        UnprivilegedFileAccess access(file.dir.path());
        auto holder = makeUnusable(file.path(), kind);

        AppDatabase db(file.path());
        SyncQueueDao queue(db);
        auto pending = queue.watchPendingCount();
        QSignalSpy opened(&db, &Database::opened);
        // The watch answers through the event loop, so its error arrives some time after the call;
        // QTRY_VERIFY keeps the loop running until it does.
        QTRY_VERIFY(!pending->error().isEmpty());
        // Without an answer the count stays absent and does not become 0, which would claim that
        // nothing is waiting to be sent.
        QVERIFY(!pending->value().has_value());

        makeUsableAgain(file.path(), kind, holder);
        // An explicit open() is what tries the file again. After a failure an ordinary query only
        // repeats the error, as unusableFileFailsTheOpenAndIsLeftAlone shows.
        await(db.open());
        QCOMPARE(opened.size(), 1);
        QVERIFY(!db.openFailure().has_value());
        // The watch that failed runs again and now counts.
        QTRY_COMPARE(pending->value().value_or(-1), 0);
        QVERIFY(pending->error().isEmpty());
        QCOMPARE(await(db.select(db.products())).size(), 1);
        // Shows that the recovered watch is still attached to the queue table and not merely
        // answered once: the count goes from 0 to 1 without a new call. The -1 stands for an
        // absent value and can never be mistaken for a count.
        await(queue.enqueue({"product", "p1", "update", "{}", "/products/1", "PUT"}));
        QTRY_COMPARE(pending->value().value_or(-1), 1);
    }

    void missingTableIsCreatedAndLogged() {
        TempDatabaseFile file;
        makeGoodFile(file.path());
        {
            RawSqlite raw(file.path());
            // Dropping the table leaves user_version at the current number, so the version alone
            // gives no hint that something is gone; the open has to look at the tables themselves.
            QVERIFY(raw.exec("DROP TABLE sync_queue"));
        }
        // Capturing starts before the database object exists, so the message written during the
        // open cannot be missed.
        LogCapture log;
        AppDatabase db(file.path());
        SyncQueueDao queue(db);
        // This query opens the file, and it can only succeed if the table was created first. The
        // entries that were in the dropped table are not recovered: the new one is empty.
        QCOMPARE(await(queue.getAll()).size(), 0);
        QVERIFY2(log.text().contains("sync_queue was missing"), qPrintable(log.text()));
        db.close();
        RawSqlite raw(file.path());
        QCOMPARE(raw.userVersion(), AppDatabase::schemaVersion);
        // The count is written out and does not follow allSchemaEntities(), so it changes whenever
        // a table joins or leaves the schema.
        QCOMPARE(raw.tableNames().size(), 36);
        // The tables that were still there keep their rows: the product from makeGoodFile can be
        // read as before.
        QCOMPARE(raw.scalar("SELECT id FROM products"), "p1");
    }

    // Three opens are compared: of a new file, of one that has all tables but no index, and of
    // that same file once more. The last shows that the work is done once and not on every start.
    void newAndOlderFilesGainTheIndexes() {
        TempDatabaseFile fresh;
        {
            AppDatabase db(fresh.path());
            await(db.open());
        }
        QCOMPARE(indexNames(fresh.path()), expectedIndexNames());

        // A file of the current version made before the indexes existed:
        // only they are created, and its version stays.
        TempDatabaseFile older;
        {
            RawSqlite raw(older.path());
            // Only the tables are created, so neither the indexes nor the search objects exist
            // yet.
            for (const TableInfo* table : AppDatabase::allSchemaEntities())
                QVERIFY(raw.exec(table->createTableSql()));
            // With the current version set, no upgrade step applies, and whatever the open creates
            // comes from its check for absent objects.
            QVERIFY(raw.exec(QString("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion)));
        }
        StatementLog statements;
        AppDatabase db(older.path());
        db.setStatementObserver(statements.observer());
        await(db.open());
        // The filter keeps each statement that contains the word CREATE, not only those that begin
        // with it.
        const QStringList creates = statements.take().filter("CREATE");
        const QList<SchemaObject> searchObjects = AppDatabase::searchObjects();
        // The number and the check of each statement belong together: the number alone could hide
        // a foreign statement in place of an expected one, and the check alone would pass if some
        // were never created.
        QCOMPARE(creates.size(), AppDatabase::allIndexes().size() + searchObjects.size());
        for (const QString& sql : creates)
            QVERIFY2(sql.startsWith("CREATE INDEX IF NOT EXISTS") ||
                         std::any_of(searchObjects.begin(), searchObjects.end(),
                                     [&](const SchemaObject& o) { return o.createSql == sql; }),
                     qPrintable(sql));
        db.close();
        QCOMPARE(indexNames(older.path()), expectedIndexNames());
        QCOMPARE(RawSqlite(older.path()).userVersion(), AppDatabase::schemaVersion);

        // Opening it again runs no schema statement.
        AppDatabase again(older.path());
        // The same log can serve again because take() hands over the statements and leaves it
        // empty; anything found below was run by this third open.
        again.setStatementObserver(statements.observer());
        await(again.open());
        QVERIFY(statements.take().filter("CREATE").isEmpty());
    }

    // The application's main reads, as they really run, each use an index
    // and need no sorting of their own.
    void mainReadsUseTheirIndexes_data() {
        // The second column is looked for as a piece of the plan text, so a row can ask for more
        // than a name. With COVERING INDEX in front, the answer has to come from the index alone,
        // without a visit to the table's rows.
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("index");
        QTest::newRow("product page") << "page"
                                      << "idx_products_active_name";
        QTest::newRow("product watch") << "watch"
                                       << "idx_products_active_name";
        QTest::newRow("pending count") << "pending"
                                       << "idx_sync_queue_status_created";
        // Uses the same index as the pending count, as both select queue entries by their status.
        QTest::newRow("failed changes") << "failed"
                                        << "idx_sync_queue_status_created";
        QTest::newRow("unsent changes of a record") << "unsent"
                                                    << "idx_sync_queue_entity";
        // An account's statement sums its lines on the two indexes alone.
        QTest::newRow("statement sums, the lines")
            << "statement sums"
            << "COVERING INDEX idx_voucher_items_account_lines";
        QTest::newRow("statement sums, the vouchers")
            << "statement sums"
            << "COVERING INDEX idx_vouchers_id_status_date";
    }
    void mainReadsUseTheirIndexes() {
        QFETCH(QString, read);
        QFETCH(QString, index);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao queue(db);
        ProductRepository products(db, queue);
        // Opened before the observer is attached, so the schema statements stay out of the log and
        // its last entry belongs to the read under test.
        await(db.open());
        StatementLog statements;
        db.setStatementObserver(statements.observer());
        // Holds a watch beyond the branch that starts it; destroyed any sooner, it could not
        // deliver its first result.
        std::unique_ptr<WatchBase> watch;
        if (read == "page")
            await(products.getPage({}));
        else if (read == "search")
            await(products.getPage({.search = QString("Tea")}));
        else if (read == "watch")
            watch = products.watchAll();
        else if (read == "pending")
            watch = queue.watchPendingCount();
        else if (read == "failed")
            await(queue.getFailed());
        else if (read == "statement sums")
            await(db.run([](Session& s) {
                return AccountStatementRepository::selectFirstPage(s, "a1", {}, {});
            }));
        else
            await(queue.removeUnsent("product", "p1"));
        if (watch) {
            // A watch only starts its query when it is created, so the log may still be empty at
            // this point. Its changed signal comes once the event loop runs inside wait(), after
            // the query has been executed.
            QSignalSpy changed(watch.get(), &WatchBase::changed);
            QVERIFY(changed.wait(kTestWaitMs));
        }
        const QStringList reads = statements.take();
        QVERIFY(!reads.isEmpty());
        // A read may run several statements; the last one is the one judged. Both rows for the
        // statement sums look at the same statement, each for a different index.
        const QString plan = queryPlan(file.path(), reads.last());
        QVERIFY2(plan.contains(index), qPrintable(reads.last() + "\n" + plan));
        // SQLite names a temporary B-tree in the plan when it has to sort, group or remove
        // duplicates itself because no index supplies the order.
        QVERIFY2(!plan.contains("TEMP B-TREE"), qPrintable(plan));
    }
    // Every list query, as it really runs, reads its rows through an index:
    // none walks a whole table (of products, contacts, orders, voucher lines
    // or any other). A searched page reads the rows the trigram index or the
    // ordered search names by rowid; the pages that are not searched sort nothing.
    void listQueriesNeverScanTheirTables_data() {
        QTest::addColumn<QString>("read");
        // True only lifts the check for sorting; a plan without a sort still passes. It is set
        // where the order or grouping cannot come from an index, and false makes any sort a
        // failure.
        QTest::addColumn<bool>("sorts");
        QTest::newRow("product page") << "page" << false;
        QTest::newRow("category chip") << "category" << false;
        // With one category the index can hand out the rows in page order. With several, each
        // category is in order only within itself, so the combined rows have to be sorted.
        QTest::newRow("category with subcategories") << "categories" << true;
        QTest::newRow("product search page") << "search" << true;
        // Found through the ordered search: the page's rows read by rowid and sorted.
        QTest::newRow("product search, two letters") << "short search" << true;
        QTest::newRow("searched product watch") << "watch search" << true;
        QTest::newRow("point-of-sale count") << "pos count" << false;
        QTest::newRow("contact page") << "contacts" << false;
        QTest::newRow("contact search") << "contact search" << true;
        QTest::newRow("suppliers") << "suppliers" << false;
        QTest::newRow("a customer's orders") << "orders" << false;
        QTest::newRow("a contact's statement") << "statement" << true;
        QTest::newRow("an account's statement") << "account statement" << true;
        QTest::newRow("an account's statement, its sums") << "account statement sums" << false;
        QTest::newRow("an account's statement, a later page") << "account statement page" << true;
        QTest::newRow("pending orders count") << "pending orders" << false;
        QTest::newRow("sales returns") << "sales returns" << false;
        QTest::newRow("approved purchase returns") << "approved purchase returns" << false;
        QTest::newRow("a return's lines") << "return lines" << false;
        QTest::newRow("orders to load a return from") << "completed orders" << false;
        QTest::newRow("purchase orders") << "purchase orders" << false;
        QTest::newRow("purchase orders of a status") << "purchase status" << false;
        QTest::newRow("purchase order search") << "purchase search" << false;
        QTest::newRow("chart roots") << "account roots" << true;
        QTest::newRow("chart roots of a type") << "account roots of a type" << true;
        QTest::newRow("an account's children") << "account children" << false;
        QTest::newRow("chart child counts") << "account child counts" << false;
        QTest::newRow("chart search") << "account search" << false;
        QTest::newRow("chart search within a type") << "account type search" << false;
        QTest::newRow("voucher page") << "vouchers" << false;
        QTest::newRow("vouchers of a status") << "voucher status" << false;
        QTest::newRow("vouchers of a type") << "voucher type" << false;
        QTest::newRow("attendance day list") << "employee days" << true;
        QTest::newRow("attendance of a day") << "attendance day" << true;
        QTest::newRow("payroll runs") << "payroll runs" << true;
        QTest::newRow("a payroll run's items") << "payroll items" << true;
        QTest::newRow("vouchers of a type and status") << "voucher type status" << false;
        QTest::newRow("voucher window") << "voucher window" << false;
        QTest::newRow("voucher number search") << "voucher search" << true;
        // A trigram index stores runs of three characters, so two letters cannot be looked up in
        // it. Unlike the longer number search above, this one is expected to come out without a
        // sort.
        QTest::newRow("voucher search, two letters") << "voucher short search" << false;
        QTest::newRow("supplier dues") << "supplier dues" << true;
        QTest::newRow("a supplier's lines") << "supplier lines" << true;
        QTest::newRow("a supplier's balance") << "supplier balance" << false;
        QTest::newRow("purchase invoices") << "purchase invoices" << false;
        QTest::newRow("supplier payments") << "supplier payments" << false;
        QTest::newRow("fixed assets") << "fixed assets" << false;
        QTest::newRow("fixed assets of a status") << "fixed assets of a status" << false;
        QTest::newRow("fixed asset search") << "fixed asset search" << false;
        QTest::newRow("trial balance") << "trial balance" << true;
        QTest::newRow("trial balance of a period") << "trial balance period" << true;
        QTest::newRow("profit and loss of a period") << "profit loss" << true;
        QTest::newRow("balance sheet as of a day") << "balance sheet" << true;
        QTest::newRow("receivables ageing") << "aging" << true;
        QTest::newRow("daily sales") << "daily sales" << true;
        // The dashboard's reads: sums grouped by day, hour or status sort.
        QTest::newRow("dashboard figures") << "dashboard figures" << true;
        QTest::newRow("dashboard week") << "dashboard week" << true;
        QTest::newRow("dashboard hours") << "dashboard hours" << false;
        QTest::newRow("dashboard top products") << "dashboard top products" << true;
        QTest::newRow("dashboard statuses") << "dashboard statuses" << true;
        QTest::newRow("dashboard expiring") << "dashboard expiring" << false;
        // The stock list's low-stock order: equal quantities by name.
        QTest::newRow("dashboard low stock") << "dashboard low stock" << true;
        QTest::newRow("dashboard recent orders") << "dashboard recent orders" << false;
    }
    // Sets up the repositories and a few rows, runs the one read the row names, then checks the
    // plan of every SELECT it caused. SQLite plans by the schema and by gathered statistics, not
    // by counting rows, so a nearly empty file is enough to show how a query will be answered.
    void listQueriesNeverScanTheirTables() {
        QFETCH(QString, read);
        QFETCH(bool, sorts);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao queue(db);
        ProductRepository products(db, queue);
        ContactRepository contacts(db, queue);
        ProductLookup pos(db);
        // Hands out a null client, so the repositories that take it have no server to ask and
        // their reads come from the file.
        const auto noClient = [] { return std::shared_ptr<HttpClient>(); };
        ContactStatementRepository statements(db, noClient);
        AccountStatementRepository accounts(db, noClient);
        const Clock clock;
        ReturnRepository returns(db, noClient, {}, clock);
        PurchaseOrderRepository purchases(db, noClient, [] { return false; });
        VoucherRepository vouchers(db, noClient, [] { return false; });
        SupplierPaymentRepository payments(db, vouchers);
        PurchaseInvoiceService invoices(db, purchases, vouchers);
        // This account and the rows below are put in before the observer is attached, so neither
        // these inserts nor the opening of the file appears in the log.
        auto payables = AccountsCompanion::insert("a2", "2110", "Payables", "liability", "credit");
        payables.defaultFor = QString("accounts_payable");
        await(db.insert(db.accounts(), payables));
        FixedAssetRepository assets(db, clock);
        AttendanceRepository attendance(db, clock);
        PayrollRepository payrolls(db, clock);
        await(db.insert(db.categories(), CategoriesCompanion::insert("c1", "Drinks")));
        auto product = ProductsCompanion::insert("p1", "Tea", 5.0);
        product.categoryId = QString("c1");
        await(db.insert(db.products(), product));
        await(contacts.create({.name = "Ahmed Ali", .phone = "0500100"}));

        StatementLog log;
        db.setStatementObserver(log.observer());
        // Both pointers outlive the chain of branches, since a watch or a count that was destroyed
        // early would never run its query.
        std::unique_ptr<WatchBase> watch;
        std::unique_ptr<PendingOrdersCount> pending;
        // The names have to match those of the data function exactly. A name without a branch of
        // its own ends in the last else, which serves "pending orders", so a new row needs its
        // branch here.
        if (read == "page")
            await(products.getPage({}));
        else if (read == "category")
            await(products.getPage({.categoryIds = QStringList{"c1"}}));
        else if (read == "categories")
            await(products.getPage({.categoryIds = QStringList{"c1", "c2"}}));
        else if (read == "search")
            await(products.getPage({.search = QString("Tea")}));
        else if (read == "short search")
            await(products.getPage({.search = QString("Te")}));
        else if (read == "watch search")
            watch = products.watchAll(QString("tea"));
        else if (read == "pos count")
            await(pos.count({.search = "Tea"}));
        else if (read == "contacts")
            watch = contacts.watchAll({}, {}, ContactRepository::pageSize);
        else if (read == "contact search")
            watch = contacts.watchAll(QString("Ali"), {}, ContactRepository::pageSize);
        else if (read == "suppliers")
            watch =
                contacts.watchAll({}, ContactRepository::supplierKind, ContactRepository::pageSize);
        else if (read == "orders")
            await(statements.getOrdersForContact("k1"));
        else if (read == "statement")
            await(statements.getStatement("k1"));
        else if (read == "account statement")
            await(accounts.getStatementLocal("a1"));
        else if (read == "account statement sums")
            await(accounts.statement("a1",
                                     StatementDateRange{QDate(2024, 1, 1), QDate(2024, 12, 31)}));
        else if (read == "account statement page")
            await(db.run([](Session& s) {
                // The cursor is what makes this a later page: the query has to continue from a
                // given time and number within the range of dates and not start at its beginning.
                return AccountStatementRepository::selectPage(
                    s, "a1", QDate(2024, 1, 1), QDate(2024, 12, 31),
                    StatementCursor{QDateTime(QDate(2024, 3, 1), QTime(9, 0)), 7});
            }));
        else if (read == "sales returns")
            watch = returns.watchSalesReturns({});
        else if (read == "approved purchase returns")
            watch = returns.watchPurchaseReturns(ReturnStatus::approved);
        else if (read == "return lines")
            await(returns.getSalesReturnWithItems("r1"));
        else if (read == "completed orders")
            await(returns.completedOrders());
        else if (read == "purchase orders")
            watch = purchases.watchAll({}, {}, PurchaseOrderRepository::pageSize);
        else if (read == "purchase status")
            watch = purchases.watchAll({}, PurchaseOrderStatus::draft,
                                       PurchaseOrderRepository::pageSize);
        else if (read == "purchase search")
            watch = purchases.watchAll(QString("PO-00"), {}, PurchaseOrderRepository::pageSize);
        else if (read == "account roots")
            await(db.run([](Session& s) { return AccountRepository::selectRoots(s, {}); }));
        else if (read == "account roots of a type")
            await(db.run(
                [](Session& s) { return AccountRepository::selectRoots(s, QString("asset")); }));
        else if (read == "account children")
            await(db.run([](Session& s) { return AccountRepository::selectChildren(s, "a1"); }));
        else if (read == "account child counts")
            await(db.run([](Session& s) { return AccountRepository::selectChildCounts(s); }));
        else if (read == "account search")
            await(db.run([](Session& s) {
                return AccountRepository::selectMatching(s, {}, QString("cash"));
            }));
        else if (read == "account type search")
            await(db.run([](Session& s) {
                return AccountRepository::selectMatching(s, QString("asset"), QString("cash"));
            }));
        else if (read.startsWith("voucher")) {
            // One branch serves all voucher rows by looking for words in the name. "voucher type
            // status" sets both filters, "voucher type" only the type, and "vouchers" leaves
            // filter and range empty.
            VoucherFilter filter;
            RowKeyRange range;
            if (read.contains("status"))
                filter.status = VoucherStatus::draft;
            if (read.contains("type"))
                filter.type = VoucherType::receipt;
            // The bounds run from the newer to the older key, 9 March and then 1 March.
            if (read == "voucher window")
                range = {toSql(QDateTime(QDate(2026, 3, 9), QTime(12, 0))),
                         toSql(QDateTime(QDate(2026, 3, 1), QTime(12, 0)))};
            // Five characters are enough for the trigram index, while the two of the short search
            // below are not, so the two rows lead to different queries.
            if (read == "voucher search")
                filter.search = "rv-00";
            if (read == "voucher short search")
                filter.search = "rv";
            // The page query is taken straight from listQuery because that is where a range can be
            // passed in. It is built inside the session, which it needs as an argument; filter and
            // range are copied into the function that runs there.
            await(db.run([filter, range](Session& s) {
                return s.select(
                    Voucher::table(),
                    VoucherRepository::listQuery(s, filter, range, VoucherRepository::pageSize));
            }));
        } else if (read == "supplier dues")
            await(db.run([](Session& s) { return SupplierDuesRepository::supplierDues(s); }));
        else if (read == "supplier lines")
            await(db.run(
                [](Session& s) { return SupplierDuesRepository::supplierTransactions(s, "k1"); }));
        else if (read == "supplier balance")
            await(db.run(
                [](Session& s) { return SupplierDuesRepository::supplierBalance(s, "k1"); }));
        else if (read == "purchase invoices")
            watch =
                invoices.watchInvoices(VoucherStatus::draft, SupplierPaymentRepository::pageSize);
        else if (read == "supplier payments")
            watch = payments.watchPayments({}, SupplierPaymentRepository::pageSize);
        else if (read == "fixed assets")
            watch = assets.watchAll({}, {}, FixedAssetRepository::pageSize);
        else if (read == "fixed assets of a status")
            watch = assets.watchAll({}, AssetStatus::disposed, FixedAssetRepository::pageSize);
        else if (read == "fixed asset search")
            watch = assets.watchAll(QString("Van"), {}, FixedAssetRepository::pageSize);
        else if (read == "employee days")
            watch = attendance.watchEmployeeDays(QDate(2026, 3, 2));
        else if (read == "attendance day")
            watch = attendance.watchByDate(QDate(2026, 3, 2));
        else if (read == "payroll runs")
            watch = payrolls.watchAll();
        else if (read == "payroll items")
            watch = payrolls.watchItems("r1");
        else if (read == "trial balance")
            await(TrialBalanceRepository(db).getTrialBalance({}, {}));
        else if (read == "trial balance period")
            await(
                TrialBalanceRepository(db).getTrialBalance(QDate(2024, 3, 1), QDate(2024, 3, 31)));
        else if (read == "profit loss")
            await(ProfitLossRepository(db).getProfitLoss(QDate(2024, 3, 1), QDate(2024, 3, 31)));
        else if (read == "balance sheet")
            await(BalanceSheetRepository(db).getBalanceSheet(QDate(2024, 3, 31)));
        else if (read == "aging") {
            // Added after logging began, so this insert is in the log; the filter for SELECT
            // further down removes it again.
            auto receivables =
                AccountsCompanion::insert("a3", "1200", "Receivables", "asset", "debit");
            receivables.defaultFor = QString("accounts_receivable");
            await(db.insert(db.accounts(), receivables));
            await(AgingRepository(db).getAgingReport(AgingType::receivables, QDate(2024, 3, 31)));
        } else if (read == "daily sales")
            await(DailySalesRepository(db).getDailySales(QDate(2024, 3, 1), QDate(2024, 3, 31)));
        else if (read.startsWith("dashboard")) {
            // A fixed moment keeps the days and hours the dashboard asks for the same on every
            // run, whatever the date of the machine.
            const QDateTime at(QDate(2026, 3, 10), QTime(15, 0));
            await(db.run([read, at](Session& s) {
                if (read == "dashboard figures")
                    DashboardRepository::statsWithTrend(s, at);
                else if (read == "dashboard week")
                    DashboardRepository::weeklyRevenue(s, at);
                else if (read == "dashboard hours")
                    DashboardRepository::hourlyRevenue(s, at);
                else if (read == "dashboard top products")
                    DashboardRepository::topSellingProducts(s, at);
                else if (read == "dashboard statuses")
                    DashboardRepository::orderStatusDistribution(s, at);
                else if (read == "dashboard expiring")
                    DashboardRepository::expiringProducts(s, at);
                else if (read == "dashboard low stock")
                    DashboardRepository::lowStockProducts(s);
                else
                    DashboardRepository::recentOrders(s);
            }));
        } else
            pending = std::make_unique<PendingOrdersCount>(db);
        // The query of a watch runs after the call has returned, so the log is complete only once
        // the first result has arrived.
        if (watch) {
            QSignalSpy changed(watch.get(), &WatchBase::changed);
            QVERIFY(changed.wait(kTestWaitMs));
        }
        QStringList ran;
        // PendingOrdersCount is waited for through the log itself, until a statement that reads
        // orders shows up. Since take() empties the log, each round adds what it finds to `ran`,
        // or earlier statements would be lost. The outer brackets keep the macro from reading the
        // comma as the end of its argument.
        if (pending)
            QTRY_VERIFY((ran += log.take(), !ran.filter("FROM orders").isEmpty()));
        // Plans are checked only for statements whose text begins with SELECT, after any white
        // space; inserts and whatever else the read executed are left out.
        const QStringList reads = (ran + log.take()).filter(QRegularExpression("^\\s*SELECT"));
        // Without this, a read that executed nothing would pass, as the loop below would have
        // nothing to check.
        QVERIFY(!reads.isEmpty());
        // A whole table read row by row: "SCAN <table or alias>" without an
        // index or a virtual table's own search.
        static const QRegularExpression tableScan("^SCAN \\w+$");
        // The pattern must match the whole plan line. "SCAN orders" fails the test, while "SCAN
        // orders USING INDEX ..." passes because more text follows the name, and so does a line
        // beginning with SEARCH. Walking through an index from end to end is therefore allowed,
        // reading the bare table is not.
        for (const QString& sql : reads) {
            const QString plan = queryPlan(file.path(), sql);
            for (const QString& line : plan.split('\n'))
                QVERIFY2(!tableScan.match(line.trimmed()).hasMatch(),
                         qPrintable(sql + "\n" + plan));
            // Asked of every SELECT the read executed, not only of the last as in
            // mainReadsUseTheirIndexes, so a helper query that sorts also fails a row marked
            // false.
            if (!sorts)
                QVERIFY2(!plan.contains("TEMP B-TREE"), qPrintable(sql + "\n" + plan));
        }
    }
};

LUMORA_TEST_GUILESS_MAIN(TestStorageOpen)
#include "tst_storage_open.moc"
