/*
 * Builds database files as earlier schema versions stored them, lets AppDatabase upgrade them, and
 * checks tables, rows, version number and executed statements afterwards. Fixture scripts are
 * loaded over a raw SQLite connection, so a file can be prepared and read without the upgrade
 * running. The upgrade starts with the first call that needs the database, which is why an
 * observer is attached before that call when the steps themselves are checked. Row checks compare
 * a snapshot of the stored values taken before the open with one taken after it.
 */
#include "core/db/app_database.h"
#include "core/db/text_search.h"
#include "support/db_test_support.h"
#include "support/raw_sqlite.h"
#include "support/test_main.h"

#include <QFile>
#include <QUuid>

// Files of earlier schema versions, written as SQL scripts with rows in every
// table, opened by the application and checked against the current tables.

namespace {

// "table.column" -> the values that the upgrade gives the existing rows
using AddedValues = QMap<QString, QStringList>;

// Returns an empty string when the script cannot be opened, which loadFixture turns into a failed
// load. Version 6, for instance, is read from core/db/fixtures/v6.sql below the test data
// directory; that directory macro has to be a string literal, since it is joined to the path at
// compile time.
QString fixtureSql(int version) {
    QFile file(QStringLiteral(LUMORA_TEST_DATA_DIR "/core/db/fixtures/v%1.sql").arg(version));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The script is placed between BEGIN and COMMIT as plain text, so it must not open a transaction
// itself and its last statement needs its closing semicolon, or COMMIT would run into it. It also
// has to set user_version, because nothing here does; earlierVersionOpensWithEveryRowIntact checks
// that it did.
bool loadFixture(const QString& path, int version) {
    const QString sql = fixtureSql(version);
    RawSqlite raw(path);
    // One transaction: a commit per statement would make loading slow.
    return !sql.isEmpty() && raw.exec("BEGIN;\n" + sql + "COMMIT;");
}

// Every stored value, by table and column, the rows in key order.
using Snapshot = QMap<QString, AddedValues>;

QStringList storedColumns(RawSqlite& raw, const QString& table) {
    return raw.column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
}

// quote() writes each value as an SQL literal, which keeps apart what plain text would blur: NULL
// stays NULL, an empty string becomes '' and a real zero 0.0 where an integer zero is 0. Ordering
// by id keeps position n of every column on the same row, and so each table read here needs an id
// column. A table without rows still gets its column names as keys, with empty lists.
Snapshot snapshot(const QString& path) {
    RawSqlite raw(path);
    Snapshot result;
    for (const QString& table : raw.tableNames())
        for (const QString& column : storedColumns(raw, table))
            result[table][column] = raw.column(
                QStringLiteral("SELECT quote(\"%1\") FROM \"%2\" ORDER BY id").arg(column, table));
    return result;
}

// "name TYPE notnull" per column, sorted: the column set with types and nullability.
QStringList storedShape(RawSqlite& raw, const QString& table) {
    // The name notnull is quoted because it is also an SQLite keyword. A column added as
    // paid_amount REAL NOT NULL comes out as "paid_amount REAL 1", the form definedShape builds as
    // well.
    QStringList shape = raw.column(
        QStringLiteral(
            "SELECT name || ' ' || type || ' ' || \"notnull\" FROM pragma_table_info('%1')")
            .arg(table));
    // ALTER TABLE puts a new column at the end of the table, so an upgraded file can hold its
    // columns in another order than a new one. Sorting takes that order out of the comparison.
    shape.sort();
    return shape;
}

// Builds from the table definition the same lines storedShape reads from the file, so that the two
// lists can be compared directly. A change to the text format of one has to be made in the other
// too.
QStringList definedShape(const TableInfo& table) {
    QStringList shape;
    for (const ColumnInfo* column : table.columns()) {
        // Anything that is neither Text nor Real is expected to be stored as INTEGER, as
        // has_variants is, which the program reads as a yes or no.
        const QString type = column->type == ColumnType::Text   ? QStringLiteral("TEXT")
                             : column->type == ColumnType::Real ? QStringLiteral("REAL")
                                                                : QStringLiteral("INTEGER");
        // The flag is turned round: the definition says whether a column is nullable, SQLite
        // whether it is NOT NULL, so a nullable column gives 0.
        shape.append(
            QStringLiteral("%1 %2 %3").arg(column->sqlName, type, column->nullable ? "0" : "1"));
    }
    shape.sort();
    return shape;
}

// The upgrade's statements; the indexes and search indexes every open adds
// to a file that lacks them (and their filling) are left out.
QStringList schemaStatements(const QStringList& statements) {
    // The search indexes' objects and fills, which any file made before them runs.
    QSet<QString> added;
    // Statements are recognised by their whole text, so the definitions and what the open executes
    // must agree to the character. An object with a fill contributes two more statements, the
    // reset and the step.
    for (const SchemaObject& object : AppDatabase::searchObjects()) {
        added << object.createSql;
        if (object.fill)
            added << object.fill->resetSql << object.fill->stepSql;
    }
    QStringList result;
    for (const QString& sql : statements) {
        // This test has to come before the one for CREATE, which would otherwise accept the index
        // statements too. Only the IF NOT EXISTS form is skipped; an upgrade step that drops an
        // index stays in the result.
        if (sql.startsWith("CREATE INDEX IF NOT EXISTS") || added.contains(sql))
            continue;
        if (sql.startsWith("CREATE") || sql.startsWith("ALTER") || sql.startsWith("DROP") ||
            sql.startsWith("INSERT"))
            result.append(sql);
    }
    return result;
}

} // namespace

// Every test works on a temporary file of its own, so the tests share no state and can run singly
// or in any order. Qt Test calls each private slot as a test and takes the rows of a data-driven
// one from the slot of the same name ending in _data.
class TestSchemaUpgrade : public QObject {
    Q_OBJECT

private slots:
    // Each value list holds one entry per existing row, two in every fixture, in the form quote()
    // gives. Most entries repeat a column default, while orders.number differs from row to row,
    // which no constant default could produce.
    void earlierVersionOpensWithEveryRowIntact_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<AddedValues>("addedValues");
        // The longest way through the upgrade. Integer defaults appear as 0 and real ones as 0.0,
        // and the idempotency key of an old queue entry is an empty string, not NULL.
        QTest::newRow("1") << 1
                           << AddedValues{
                                  {"products.reorder_level", {"0", "0"}},
                                  {"products.version", {"1", "1"}},
                                  {"products.has_variants", {"0", "0"}},
                                  {"order_items.purchase_price", {"0.0", "0.0"}},
                                  {"order_items.unit_id", {"NULL", "NULL"}},
                                  {"accounts.deprecated", {"0", "0"}},
                                  {"sync_queue.idempotency_key", {"''", "''"}},
                                  {"orders.paid_amount", {"0.0", "0.0"}},
                                  {"orders.number", {"'ORDERS-1'", "'ORDERS-2'"}},
                              };
        QTest::newRow("6") << 6
                           << AddedValues{
                                  {"products.multi_unit_enabled", {"0", "0"}},
                                  {"stock_takes.scope_type", {"'full'", "'full'"}},
                                  {"purchase_order_items.qty_invoiced", {"0.0", "0.0"}},
                                  {"payroll_items.server_id", {"NULL", "NULL"}},
                                  {"orders.number", {"'ORDERS-1'", "'ORDERS-2'"}},
                              };
        QTest::newRow("20") << 20
                            << AddedValues{
                                   {"purchase_orders.invoice_status", {"'no'", "'no'"}},
                                   {"vouchers.tax_amount", {"0.0", "0.0"}},
                                   {"voucher_items.cost_center_id", {"NULL", "NULL"}},
                                   {"goods_received_note_items.variant_id", {"NULL", "NULL"}},
                                   {"contacts.name_ar", {"NULL", "NULL"}},
                                   {"orders.number", {"'ORDERS-1'", "'ORDERS-2'"}},
                                   {"unit_conversions.local_id", {"NULL", "NULL"}},
                               };
        // Only a choice of the new columns is listed. The refusal columns that
        // versionTwentySixRunsTheLaterSteps expects, for example, are left to the shape
        // comparison, which covers every column of every table.
        QTest::newRow("26") << 26
                            << AddedValues{
                                   {"orders.paid_amount", {"0.0", "0.0"}},
                                   {"contacts.name_ar", {"NULL", "NULL"}},
                                   {"orders.number", {"'ORDERS-1'", "'ORDERS-2'"}},
                                   {"unit_conversions.local_id", {"NULL", "NULL"}},
                               };
    }
    // The snapshot has to be taken before AppDatabase touches the file, and the second one after
    // the database object has gone out of scope. In between, the test may add rows only if it
    // removes them again, since the tables are compared row for row.
    void earlierVersionOpensWithEveryRowIntact() {
        QFETCH(int, version);
        // QFETCH is a macro, and the comma inside QMap<QString, QStringList> would split its
        // arguments; the alias avoids that.
        QFETCH(AddedValues, addedValues);
        TempDatabaseFile file;
        QVERIFY(loadFixture(file.path(), version));
        const Snapshot before = snapshot(file.path());
        // Makes sure the script has set its version number; with another one the open would run a
        // different set of steps than the row name says.
        QCOMPARE(RawSqlite(file.path()).userVersion(), version);

        {
            AppDatabase db(file.path());
            // This first query opens the file and so runs the upgrade. Each fixture holds two
            // products.
            QCOMPARE(await(db.select(db.products(), Query{.orderBy = "id"})).size(), 2);
            // The upgraded table takes a new row as a new file would.
            await(db.insert(db.products(), ProductsCompanion::insert("new", "Tea", 1.5)));
            // The insert gave only an id, a name and a price, so the values checked below were
            // filled in for it.
            const auto added = await(db.selectSingle(db.products(), Query{.where = "id = 'new'"}));
            QVERIFY(added);
            QCOMPARE(added->reorderLevel, 0);
            QCOMPARE(added->version, 1);
            QVERIFY(added->active);
            QVERIFY(!added->hasVariants);
            // Five seconds either way allow for a slow run, yet still catch a creation time left
            // at zero or taken from another unit.
            QVERIFY(qAbs(added->createdAt.secsTo(QDateTime::currentDateTime())) < 5);
            // Left in place, the row would put a third entry into every products column, and the
            // comparison with the earlier snapshot would fail.
            await(db.remove(db.products(), "id = 'new'"));
        }

        RawSqlite raw(file.path());
        QCOMPARE(raw.userVersion(), AppDatabase::schemaVersion);
        // Comparing the full lists of names catches both a table the upgrade fails to create and
        // one it leaves behind. Both are sorted because the file and the program list them in
        // different orders.
        QStringList tables = raw.tableNames();
        QStringList expected;
        for (const TableInfo* table : AppDatabase::allSchemaEntities())
            expected.append(table->actualTableName());
        tables.sort();
        expected.sort();
        QCOMPARE(tables, expected);
        for (const TableInfo* table : AppDatabase::allSchemaEntities())
            QCOMPARE(storedShape(raw, table->actualTableName()), definedShape(*table));

        // The loop follows the old file's columns, so added ones are ignored here. A column that
        // was dropped or renamed is looked up in a const map, gives an empty list and fails
        // against its old values.
        const Snapshot after = snapshot(file.path());
        for (auto table = before.cbegin(); table != before.cend(); ++table)
            for (auto column = table->cbegin(); column != table->cend(); ++column)
                QVERIFY2(after[table.key()][column.key()] == column.value(),
                         qPrintable(table.key() + '.' + column.key() + ": " +
                                    after[table.key()][column.key()].join(", ")));
        // Keys are cut at the first dot: "orders.number" gives the table orders and the column
        // number.
        for (auto it = addedValues.cbegin(); it != addedValues.cend(); ++it) {
            const QString table = it.key().section('.', 0, 0);
            const QString column = it.key().section('.', 1);
            // A column the fixture already had would show its stored values and prove nothing
            // about the upgrade, so it must be absent from the earlier snapshot.
            QVERIFY2(!before[table].contains(column), qPrintable(it.key()));
            QCOMPARE(after[table][column], it.value());
        }
    }

    // The list is compared in order and in full, so a new schema version has to extend it here and
    // in versionTwentyRunsTheLaterStepsInOrder. The contacts_search drops have no matching
    // creation in the list because schemaStatements leaves out whatever searchObjects() creates.
    void versionTwentySixRunsTheLaterSteps() {
        TempDatabaseFile file;
        QVERIFY(loadFixture(file.path(), 26));
        StatementLog log;
        AppDatabase db(file.path());
        db.setStatementObserver(log.observer());
        await(db.customSelect("SELECT 1"));
        QCOMPARE(schemaStatements(log.take()),
                 (QStringList{"ALTER TABLE orders ADD COLUMN paid_amount REAL NOT NULL DEFAULT 0",
                              "DROP INDEX IF EXISTS idx_voucher_items_account",
                              "ALTER TABLE contacts ADD COLUMN name_ar TEXT",
                              "DROP TRIGGER IF EXISTS contacts_search_insert",
                              "DROP TRIGGER IF EXISTS contacts_search_delete",
                              "DROP TRIGGER IF EXISTS contacts_search_update",
                              "DROP TABLE IF EXISTS contacts_search",
                              "ALTER TABLE orders ADD COLUMN number TEXT",
                              "ALTER TABLE orders ADD COLUMN refusal TEXT",
                              "ALTER TABLE sales_returns ADD COLUMN refusal TEXT",
                              "ALTER TABLE purchase_returns ADD COLUMN refusal TEXT",
                              "ALTER TABLE unit_conversions ADD COLUMN local_id TEXT"}));
    }

    // The narrow index of an account's lines gives way to the one that also
    // holds what the statement's sums read.
    void versionTwentySevenTradesTheStatementIndex() {
        TempDatabaseFile file;
        // A file of version 27 is made from the one of version 26: the next step's column is added
        // by hand, then the old index, then the version number.
        QVERIFY(loadFixture(file.path(), 26));
        {
            RawSqlite raw(file.path());
            // Must match what the upgrade from 26 does first. The open will see version 27 and not
            // add this column itself.
            QVERIFY(raw.exec("ALTER TABLE orders ADD COLUMN paid_amount REAL NOT NULL DEFAULT 0"));
            QVERIFY(
                raw.exec("CREATE INDEX idx_voucher_items_account ON voucher_items (account_id)"));
            QVERIFY(raw.exec("PRAGMA user_version = 27"));
        }
        {
            AppDatabase db(file.path());
            await(db.open());
        }
        RawSqlite raw(file.path());
        // The name pattern leaves out the indexes SQLite makes for its own constraints, whose
        // names begin with sqlite_autoindex.
        const QStringList indexes =
            raw.column("SELECT name FROM sqlite_master WHERE tbl_name = 'voucher_items' AND "
                       "name LIKE 'idx_%' ORDER BY name");
        // The exact list shows both halves of the trade: idx_voucher_items_account is gone and
        // idx_voucher_items_account_lines has come, while the index by voucher stays.
        QCOMPARE(indexes,
                 (QStringList{"idx_voucher_items_account_lines", "idx_voucher_items_voucher"}));
        QCOMPARE(raw.userVersion(), AppDatabase::schemaVersion);
    }

    void versionTwentyRunsTheLaterStepsInOrder() {
        TempDatabaseFile file;
        QVERIFY(loadFixture(file.path(), 20));
        StatementLog log;
        AppDatabase db(file.path());
        db.setStatementObserver(log.observer());
        await(db.customSelect("SELECT 1"));
        // Three tables are created from their present definitions, not from those of their time. A
        // later version that adds a column to one of them must not add it again to a file that has
        // just had the table created, as SQLite refuses a duplicate column. From
        // orders.paid_amount on, the list equals the one for version 26.
        const QStringList expected = {
            "ALTER TABLE purchase_orders ADD COLUMN invoice_status TEXT NOT NULL DEFAULT 'no'",
            "ALTER TABLE purchase_order_items ADD COLUMN qty_invoiced REAL NOT NULL DEFAULT 0",
            TaxConfiguration::table().createTableSql(),
            "ALTER TABLE vouchers ADD COLUMN tax_config_id TEXT",
            "ALTER TABLE vouchers ADD COLUMN tax_amount REAL NOT NULL DEFAULT 0",
            "ALTER TABLE voucher_items ADD COLUMN tax_line_type TEXT",
            "ALTER TABLE voucher_items ADD COLUMN tax_config_id TEXT",
            "ALTER TABLE accounts ADD COLUMN sub_type TEXT",
            "ALTER TABLE accounts ADD COLUMN reconcile INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE accounts ADD COLUMN deprecated INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE vouchers ADD COLUMN hash TEXT",
            CostCenter::table().createTableSql(),
            "ALTER TABLE voucher_items ADD COLUMN cost_center_id TEXT",
            ProductVariant::table().createTableSql(),
            "ALTER TABLE products ADD COLUMN has_variants INTEGER NOT NULL DEFAULT 0",
            "ALTER TABLE order_items ADD COLUMN variant_id TEXT",
            "ALTER TABLE purchase_order_items ADD COLUMN variant_id TEXT",
            "ALTER TABLE stock_take_items ADD COLUMN variant_id TEXT",
            "ALTER TABLE sales_return_items ADD COLUMN variant_id TEXT",
            "ALTER TABLE purchase_return_items ADD COLUMN variant_id TEXT",
            "ALTER TABLE goods_received_note_items ADD COLUMN variant_id TEXT",
            "ALTER TABLE orders ADD COLUMN paid_amount REAL NOT NULL DEFAULT 0",
            "DROP INDEX IF EXISTS idx_voucher_items_account",
            "ALTER TABLE contacts ADD COLUMN name_ar TEXT",
            "DROP TRIGGER IF EXISTS contacts_search_insert",
            "DROP TRIGGER IF EXISTS contacts_search_delete",
            "DROP TRIGGER IF EXISTS contacts_search_update",
            "DROP TABLE IF EXISTS contacts_search",
            "ALTER TABLE orders ADD COLUMN number TEXT",
            "ALTER TABLE orders ADD COLUMN refusal TEXT",
            "ALTER TABLE sales_returns ADD COLUMN refusal TEXT",
            "ALTER TABLE purchase_returns ADD COLUMN refusal TEXT",
            "ALTER TABLE unit_conversions ADD COLUMN local_id TEXT",
        };
        QCOMPARE(schemaStatements(log.take()), expected);
    }

    // A conversion not on the server yet goes out under a UUID of its own
    // once its creation was never tried; one that may have reached the
    // server keeps the row id it went out under. A synced one needs none.
    void unsentConversionsGoOutUnderTheirOwnIds() {
        TempDatabaseFile file;
        QVERIFY(loadFixture(file.path(), 26));
        // Four cases replace the fixture's rows: 4 was never tried, 5 is still pending after two
        // tries, 6 failed after one, and 7 has a server id and no queue entry. Row 5 has an empty
        // server id where 4 and 6 have NULL; both count as not on the server.
        QVERIFY(RawSqlite(file.path())
                    .exec("DELETE FROM unit_conversions; DELETE FROM sync_queue; "
                          "INSERT INTO unit_conversions (id, server_id, from_unit_id, to_unit_id, "
                          "conversion_factor, created_at) VALUES (4, NULL, 'p', 'b', 12, 1), "
                          "(5, '', 'p', 'c', 6, 1), (6, NULL, 'p', 'k', 3, 1), "
                          "(7, '70', 'p', 'd', 2, 1); "
                          "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, "
                          "endpoint, method, status, retry_count) VALUES "
                          "('unit_conversion', '4', 'create', '{\"conversion_factor\":12}', "
                          "'/unit/conversions/store', 'POST', 'pending', 0), "
                          "('unit_conversion', '5', 'create', '{\"conversion_factor\":6}', "
                          "'/unit/conversions/store', 'POST', 'pending', 2), "
                          "('unit_conversion', '6', 'create', '{\"conversion_factor\":3}', "
                          "'/unit/conversions/store', 'POST', 'failed', 1)"));
        {
            AppDatabase db(file.path());
            await(db.open());
        }
        RawSqlite raw(file.path());
        const QStringList ids =
            raw.column("SELECT quote(local_id) FROM unit_conversions ORDER BY id");
        // Checked first, because ids[0] below needs an element to be there.
        QCOMPARE(ids.size(), 4);
        // quote() encloses the text in single quotes, so the 38 characters of a quoted UUID become
        // the 36 of the UUID itself.
        const QString made = ids[0].mid(1, ids[0].size() - 2);
        // Text that is no UUID parses to a null one, whose version is not Random, so this also
        // rejects a malformed id.
        QVERIFY2(QUuid::fromString(made).version() == QUuid::Random, qPrintable(ids[0]));
        QCOMPARE(ids.mid(1), (QStringList{"'5'", "'6'", "NULL"}));
        // The id made for row 4 has to be the same in the table and in its queued payload, or the
        // server would be told another id than the file holds. The payloads that may already have
        // been sent stay as they were, character for character.
        QCOMPARE(raw.column("SELECT payload FROM sync_queue ORDER BY id"),
                 (QStringList{"{\"conversion_factor\":12,\"local_id\":\"" + made + "\"}",
                              "{\"conversion_factor\":6}", "{\"conversion_factor\":3}"}));
    }

    // A file of version 31 kept a refusal only in the queue: the creation
    // failed for good and listed, or archived. The upgrade writes it on the
    // document; a creation to be tried again, or a document the server
    // holds, carries none.
    void versionThirtyOneMarksTheRefusalsKeptInTheQueue_data() {
        // The last two columns hold SQL literals, not plain text: serverId is pasted into an
        // UPDATE and refusal is compared with the output of quote(), so text carries its quotes
        // and an absent value is the word NULL.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("tries");
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<QString>("refusal");
        const QString no = "'Server error (422): no'";
        QTest::newRow("a sale refused") << "orders"
                                        << "order"
                                        << "sync_queue" << 10 << "NULL" << no;
        QTest::newRow("a refund refused") << "orders"
                                          << "refund"
                                          << "sync_queue" << 10 << "NULL" << no;
        QTest::newRow("a return archived") << "sales_returns"
                                           << "sales_return"
                                           << "sync_archive" << 10 << "NULL" << no;
        QTest::newRow("a purchase return refused") << "purchase_returns"
                                                   << "purchase_return"
                                                   << "sync_queue" << 10 << "NULL" << no;
        // Differs from the refused sale only in its tries, 3 in place of 10, so the number of
        // tries alone decides here, although both entries have the status failed and the same
        // error.
        QTest::newRow("a sale to be tried again") << "orders"
                                                  << "order"
                                                  << "sync_queue" << 3 << "NULL"
                                                  << "NULL";
        // Ten tries and an error again, but the document has a server id, and that outweighs the
        // failed entry.
        QTest::newRow("a sale the server holds") << "orders"
                                                 << "order"
                                                 << "sync_queue" << 10 << "'57'"
                                                 << "NULL";
    }
    void versionThirtyOneMarksTheRefusalsKeptInTheQueue() {
        // The old file is made backwards: a new one is created at the current version, given a
        // document and its failed creation, then stripped of the refusal columns and marked as
        // version 31. The second open runs the upgrade under test.
        QFETCH(QString, table);
        QFETCH(QString, kind);
        QFETCH(QString, where);
        QFETCH(int, tries);
        QFETCH(QString, serverId);
        QFETCH(QString, refusal);
        TempDatabaseFile file;
        {
            AppDatabase db(file.path());
            await(db.open());
        }
        {
            RawSqlite raw(file.path());
            const QString row =
                table == "orders" ? "INSERT INTO orders (id, order_amount) VALUES ('d', 5)"
                                  : "INSERT INTO " + table +
                                        " (id, return_number, return_date) VALUES ('d', 'R-1', 0)";
            // The archive has no status and names its time original_created_at, hence two
            // statements. Both store the same error text, which is what the refusal column should
            // show afterwards.
            const QString queued =
                where == "sync_queue"
                    ? QString("INSERT INTO sync_queue (entity_type, entity_id, operation, payload, "
                              "endpoint, method, status, retry_count, error_message, created_at) "
                              "VALUES ('%1', 'd', 'create', '{}', '/x', 'POST', 'failed', %2, "
                              "'Server error (422): no', 0)")
                          .arg(kind)
                          .arg(tries)
                    : QString("INSERT INTO sync_archive (entity_type, entity_id, operation, "
                              "payload, endpoint, method, retry_count, error_message, "
                              "original_created_at) VALUES ('%1', 'd', 'create', '{}', '/x', "
                              "'POST', %2, 'Server error (422): no', 0)")
                          .arg(kind)
                          .arg(tries);
            // The UPDATE needs no WHERE, since 'd' is the only document in the new file. The
            // columns are dropped from all three tables whichever one the row uses, because the
            // upgrade adds each of them again.
            QVERIFY2(raw.exec(row + "; " + queued + "; UPDATE " + table +
                              " SET server_id = " + serverId +
                              "; ALTER TABLE orders DROP COLUMN refusal; ALTER TABLE "
                              "sales_returns DROP COLUMN refusal; ALTER TABLE purchase_returns "
                              "DROP COLUMN refusal; PRAGMA user_version = 31"),
                     qPrintable(raw.lastError()));
        }
        {
            AppDatabase db(file.path());
            await(db.open());
        }
        RawSqlite raw(file.path());
        QCOMPARE(raw.scalar("SELECT quote(refusal) FROM " + table + " WHERE id = 'd'"), refusal);
    }

    void versionAboveCurrentRunsNoStep() {
        TempDatabaseFile file;
        QVERIFY(loadFixture(file.path(), 26));
        // A newer program's file holds at least this one's columns.
        QVERIFY(RawSqlite(file.path())
                    .exec(QString("ALTER TABLE contacts ADD COLUMN name_ar TEXT; "
                                  "ALTER TABLE orders ADD COLUMN number TEXT; "
                                  "ALTER TABLE orders ADD COLUMN refusal TEXT; "
                                  "ALTER TABLE sales_returns ADD COLUMN refusal TEXT; "
                                  "ALTER TABLE purchase_returns ADD COLUMN refusal TEXT; "
                                  "ALTER TABLE unit_conversions ADD COLUMN local_id TEXT; "
                                  "PRAGMA user_version = %1")
                              .arg(AppDatabase::schemaVersion + 1)));
        // Taken after the columns were added by hand, so that any difference found later comes
        // from the open.
        const Snapshot before = snapshot(file.path());
        StatementLog log;
        {
            AppDatabase db(file.path());
            db.setStatementObserver(log.observer());
            await(db.customSelect("SELECT 1"));
        }
        // Index and search statements are filtered out before this comparison, so the open may
        // still run those on a newer file.
        QCOMPARE(schemaStatements(log.take()), QStringList{});
        QCOMPARE(snapshot(file.path()), before);
        // The version is written even though no step ran: a file marked schemaVersion + 1 ends at
        // schemaVersion.
        QCOMPARE(RawSqlite(file.path()).userVersion(), AppDatabase::schemaVersion);
    }

    // In the version 20 list, twenty-one statements come before the first that alters orders, so
    // the upgrade fails with much of its work done. The unchanged snapshot shows that this work
    // was undone; column names are its keys, so even an added column without values would show.
    void failedStepLeavesTheFileAsItWas() {
        TempDatabaseFile file;
        QVERIFY(loadFixture(file.path(), 20));
        // The last step alters orders, which this file lacks.
        QVERIFY(RawSqlite(file.path()).exec("DROP TABLE orders"));
        const Snapshot before = snapshot(file.path());
        {
            AppDatabase db(file.path());
            // The error of the failed upgrade reaches the caller of the first query, although that
            // query needs no table at all.
            QVERIFY_THROWS_EXCEPTION(DatabaseException, await(db.customSelect("SELECT 1")));
        }
        QCOMPARE(snapshot(file.path()), before);
        QCOMPARE(RawSqlite(file.path()).userVersion(), 20);
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its moc output has to be included at the end
// of the same file.
LUMORA_TEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
