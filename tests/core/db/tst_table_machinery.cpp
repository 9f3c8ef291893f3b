/*
 * Exercises the mapping between C++ rows, companions with absent or present values, and SQL
 * tables, against a real SQLite file. Each test writes through the database, waits for the result,
 * then checks the mapped row, the logged SQL text, or the raw file through a second connection.
 * The wide products table covers text keys, defaults, booleans and nullable columns; a small table
 * declared here covers integer keys that SQLite assigns. Every test starts on a new file, so tests
 * may reuse the same ids and don't depend on their order.
 */
#include "core/db/app_database.h"
#include "support/db_test_support.h"
#include "support/raw_sqlite.h"
#include "support/test_main.h"

namespace {

// A table with an integer autoincrement key, declared here to prove that
// variant of the machinery on its own.
struct Note;
// Both types are declared before the alias because the table type names them while their own
// definitions come later.
struct NotesCompanion;
using NotesTable = Table<Note, NotesCompanion>;

struct Note : RowBase<Note> {
    qint64 id = 0;
    QString body;
    QDateTime createdAt;
    static const NotesTable& table();
};

// Each field starts out absent, which is different from present with null: absent columns are left
// out of the statement.
struct NotesCompanion {
    Value<qint64> id{};
    Value<QString> body{};
    Value<QDateTime> createdAt{};
};

// The table is built once, on the first call, and shared afterwards. Each entry ties an SQL name
// to a row member and a companion member, and the order of the entries is the column order of the
// generated CREATE TABLE text.
const NotesTable& Note::table() {
    static const NotesTable table(
        "notes", "Note", "NotesCompanion",
        {
            col("id", &Note::id, &NotesCompanion::id, AutoIncrement{}),
            col("body", &Note::body, &NotesCompanion::body),
            col("created_at", &Note::createdAt, &NotesCompanion::createdAt, defaultNow()),
        });
    return table;
}

// No time zone is passed, so the result is in local time. The day is fixed, which keeps the
// expected values independent of when the test runs.
QDateTime localTime(int h, int m, int s, int ms = 0) {
    return QDateTime(QDate(2026, 3, 14), QTime(h, m, s, ms));
}

} // namespace

class TestTableMachinery : public QObject {
    Q_OBJECT

    TempDatabaseFile m_file;
    // Declared after m_file so that it is destroyed before it.
    std::unique_ptr<AppDatabase> m_db;
    StatementLog m_log;

    // Goes through m_db, so it can't be called while the pointer is reset; Product::table() gives
    // the definition without an open database.
    const ProductsTable& products() { return m_db->products(); }
    // Dereferences the result directly, so a row with this id has to exist.
    Product read(const QString& id) {
        return *await(m_db->selectSingle(products(), Query{.where = "id = ?", .args = {id}}));
    }

private slots:
    // Qt Test calls this before every test function. The old file goes first, so the database is
    // created anew with the current table definitions.
    void init() {
        QFile::remove(m_file.path());
        m_db = std::make_unique<AppDatabase>(m_file.path());
        m_db->setStatementObserver(m_log.observer());
    }
    // Runs after every test function, including failed ones, and drops the database while the log
    // and the file object still exist.
    void cleanup() { m_db.reset(); }

    void createTableTextFollowsTheColumnList() {
        // strftime returns text, so the cast is what makes the default an integer count of
        // seconds, matching how date columns are stored.
        const QString now = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";
        const QString expected =
            "CREATE TABLE IF NOT EXISTS \"products\" (\"id\" TEXT NOT NULL, \"server_id\" TEXT "
            "NULL, "
            "\"name\" TEXT NOT NULL, \"name_ar\" TEXT NULL, \"code\" TEXT NULL, \"selling_price\" "
            "REAL NOT NULL, "
            "\"purchase_price\" REAL NOT NULL DEFAULT 0.0, \"quantity\" REAL NOT NULL DEFAULT 0.0, "
            "\"tax\" REAL NOT NULL DEFAULT 0.0, \"discount\" REAL NOT NULL DEFAULT 0.0, "
            "\"discount_type\" TEXT NOT NULL DEFAULT 'flat', \"category_id\" TEXT NULL, "
            "\"brand_id\" TEXT NULL, "
            "\"unit_id\" TEXT NULL, \"supplier_id\" TEXT NULL, \"image\" TEXT NULL, "
            "\"product_type\" TEXT NOT NULL DEFAULT 'physical', "
            "\"active\" INTEGER NOT NULL DEFAULT 1 CHECK (\"active\" IN (0, 1)), "
            "\"reorder_level\" INTEGER NOT NULL DEFAULT 0, \"expiry_date\" INTEGER NULL, "
            "\"expiry_alert_days\" INTEGER NULL, "
            "\"has_variants\" INTEGER NOT NULL DEFAULT 0 CHECK (\"has_variants\" IN (0, 1)), "
            "\"multi_unit_enabled\" INTEGER NOT NULL DEFAULT 0 CHECK (\"multi_unit_enabled\" IN "
            "(0, 1)), "
            "\"version\" INTEGER NOT NULL DEFAULT 1, "
            "\"synced\" INTEGER NOT NULL DEFAULT 0 CHECK (\"synced\" IN (0, 1)), \"last_synced\" "
            "INTEGER NULL, "
            "\"created_at\" INTEGER NOT NULL DEFAULT " +
            now + ", \"updated_at\" INTEGER NOT NULL DEFAULT " + now + ", PRIMARY KEY (\"id\"))";
        QCOMPARE(products().createTableSql(), expected);
        QCOMPARE(products().columns().size(), 28);
        QCOMPARE(products().primaryKey().fieldName, "id");

        // SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, so the key
        // clause sits in the column itself and no PRIMARY KEY clause follows at the end, as it
        // does for products.
        QCOMPARE(Note::table().createTableSql(),
                 "CREATE TABLE IF NOT EXISTS \"notes\" (\"id\" INTEGER NOT NULL PRIMARY KEY "
                 "AUTOINCREMENT, "
                 "\"body\" TEXT NOT NULL, \"created_at\" INTEGER NOT NULL DEFAULT " +
                     now + ")");
    }

    void insertOfRequiredColumnsReadsBackTheDefaults() {
        // The creation time is set during the insert, so it can only be bounded by clock readings
        // on both sides. Whole seconds are used because the column holds nothing finer.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        await(m_db->insert(products(), ProductsCompanion::insert("p1", "Tea", 5.5)));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        const Product p = read("p1");
        QCOMPARE(p.name, "Tea");
        QCOMPARE(p.sellingPrice, 5.5);
        QCOMPARE(p.purchasePrice, 0.0);
        QCOMPARE(p.quantity, 0.0);
        QCOMPARE(p.tax, 0.0);
        QCOMPARE(p.discount, 0.0);
        QCOMPARE(p.discountType, "flat");
        QCOMPARE(p.productType, "physical");
        QCOMPARE(p.active, true);
        QCOMPARE(p.reorderLevel, 0);
        QCOMPARE(p.hasVariants, false);
        QCOMPARE(p.multiUnitEnabled, false);
        QCOMPARE(p.version, 1);
        QCOMPARE(p.synced, false);
        QVERIFY(!p.serverId && !p.lastSynced && !p.expiryDate && !p.expiryAlertDays);
        QVERIFY(p.createdAt.toSecsSinceEpoch() >= before &&
                p.createdAt.toSecsSinceEpoch() <= after);
        // SQLite keeps the current time constant while it executes one insert, so the two defaults
        // agree even when the clock ticks over.
        QCOMPARE(p.updatedAt, p.createdAt);
        QCOMPARE(p.createdAt.timeSpec(), Qt::LocalTime);
    }

    void integrityCheckRefusesBeforeAnySql() {
        await(m_db->select(products())); // opens the file
        // Discards the statements logged while opening, so anything found in the log later would
        // come from the refused insert.
        m_log.take();
        ProductsCompanion missing;
        missing.id = "p1";
        missing.sellingPrice = 2.0;
        try {
            await(m_db->insert(products(), missing));
            QFAIL("insert without a name was accepted");
        } catch (const InvalidDataException& e) {
            const QString message = e.message();
            QVERIFY2(message.startsWith(
                         "Sorry, ProductsCompanion(id: Value(p1), serverId: Value.absent(), "
                         "name: Value.absent(), "),
                     qPrintable(message));
            // Matching the end of the message also shows that name is the only column complained
            // about: the other absent ones are nullable or have defaults.
            QVERIFY2(message.endsWith(
                         ", updatedAt: Value.absent(), rowid: Value.absent()) cannot be used for "
                         "that because: \n• name: This value was required, but isn't present\n"),
                     qPrintable(message));
        }
        settleDatabase(*m_db);
        QVERIFY(m_log.take().isEmpty());
    }

    void presentNullWritesNullOnlyWhereAllowed() {
        const QString notNullable =
            "This column is not nullable and doesn't have a default value. Null fields "
            "thus can't be inserted.";
        // The helper fills in the name and the next line replaces it with a present null. That is
        // a different error from leaving it absent, and it has its own message.
        auto withNullName = ProductsCompanion::insert("p1", "Tea", 1.0);
        withNullName.name = std::nullopt;
        try {
            await(m_db->insert(products(), withNullName));
            QFAIL("a null name was inserted");
        } catch (const InvalidDataException& e) {
            QVERIFY(e.message().endsWith("• name: " + notNullable + "\n"));
        }

        // The id p1 is still free, because the insert above was refused.
        auto product = ProductsCompanion::insert("p1", "Tea", 1.0);
        product.serverId = "srv-1";
        product.expiryDate = localTime(9, 0, 0);
        await(m_db->insert(products(), product));

        // Absent leaves a column alone; present-null clears a nullable one.
        await(m_db->update(products(), ProductsCompanion{.name = "Black tea"}, "id = ?", {"p1"}));
        QCOMPARE(read("p1").expiryDate, localTime(9, 0, 0));
        // The designated fields are present and hold null, so both columns are written. The fields
        // not named stay absent, which is why the name set above survives.
        await(m_db->update(products(),
                           ProductsCompanion{.serverId = std::nullopt, .expiryDate = std::nullopt},
                           "id = ?", {"p1"}));
        const Product cleared = read("p1");
        QVERIFY(!cleared.serverId && !cleared.expiryDate);
        QCOMPARE(cleared.name, "Black tea");

        // An update accepts absent required columns, as the ones above show, but still refuses an
        // explicit null for a column that can't hold it.
        QVERIFY_THROWS_EXCEPTION(
            InvalidDataException,
            await(m_db->update(products(), ProductsCompanion{.sellingPrice = std::nullopt},
                               "id = ?", {"p1"})));
    }

    void updateSetsOnlyThePresentColumns() {
        // Quantity and code get values other than their defaults, so an update that wrote defaults
        // for absent fields would show up in the comparison below.
        auto product = ProductsCompanion::insert("p1", "Tea", 3.0);
        product.quantity = 7.0;
        product.code = "T-1";
        await(m_db->insert(products(), product));
        const Product before = read("p1");

        m_log.take();
        // The row exists, yet the count is 0: with no present column there is nothing to set, and
        // no statement is sent.
        QCOMPARE(await(m_db->update(products(), ProductsCompanion{}, "id = ?", {"p1"})), 0);
        settleDatabase(*m_db);
        QVERIFY(m_log.take().isEmpty());

        QCOMPARE(
            await(m_db->update(products(), ProductsCompanion{.synced = true}, "id = ?", {"p1"})),
            1);
        QCOMPARE(m_log.take(), QStringList{"UPDATE \"products\" SET \"synced\" = ? WHERE id = ?"});
        const Product after = read("p1");
        QCOMPARE(after.synced, true);
        // Copying the earlier row and changing one field checks all the others at once. This
        // includes updatedAt, so an update doesn't refresh that column by itself; a caller that
        // wants a new time must set it.
        Product expected = before;
        expected.synced = true;
        QCOMPARE(after, expected);
    }

    void insertIsNeverAReplace() {
        await(m_db->insert(products(), ProductsCompanion::insert("p1", "Tea", 1.0)));
        try {
            await(m_db->insert(products(), ProductsCompanion::insert("p1", "Coffee", 2.0)));
            QFAIL("a duplicate key was accepted");
        } catch (const DatabaseException& e) {
            // The companion itself is valid, so this error comes from SQLite when the statement
            // runs, not from the integrity check.
            QVERIFY2(QString(e.what()).contains("UNIQUE constraint failed"), e.what());
        }
        QCOMPARE(read("p1").name, "Tea");
    }

    void dateTimesKeepWholeSecondsInLocalTime() {
        auto product = ProductsCompanion::insert("p1", "Tea", 1.0);
        // The 750 ms tell truncation from rounding: 12:00:00.750 must come back as 12:00:00, while
        // rounding would give 12:00:01.
        product.expiryDate = localTime(12, 0, 0, 750);
        await(m_db->insert(products(), product));
        const Product p = read("p1");
        QCOMPARE(*p.expiryDate, localTime(12, 0, 0));
        QCOMPARE(p.expiryDate->timeSpec(), Qt::LocalTime);
        // JSON carries milliseconds although the column holds seconds, so the two forms of one
        // instant differ by a factor of 1000.
        QCOMPARE(p.toJson()["expiryDate"].toInteger(), localTime(12, 0, 0).toMSecsSinceEpoch());
        m_db->close();
        QCOMPARE(RawSqlite(m_file.path()).scalar("SELECT expiry_date FROM products"),
                 QString::number(localTime(12, 0, 0).toSecsSinceEpoch()));
    }

    void nonZeroReadsAsTrueWhereNoCheckStopsIt() {
        // The database opened by init() must let go of the file before it is deleted and rebuilt
        // by hand.
        m_db.reset();
        QFile::remove(m_file.path());
        {
            // A products table as an upgraded file has it: booleans without CHECK.
            RawSqlite raw(m_file.path());
            QString ddl = Product::table().createTableSql();
            // Removes every match, for example the clause CHECK ("active" IN (0, 1)), and leaves
            // the rest of the column definitions as generated.
            ddl.remove(QRegularExpression(" CHECK \\(\"\\w+\" IN \\(0, 1\\)\\)"));
            QVERIFY(raw.exec(ddl));
            QVERIFY(raw.exec("INSERT INTO products (id, name, selling_price, active, synced) "
                             "VALUES ('p1', 'Tea', 1, 2, 0)"));
            // A hand-made file has user_version 0, so it is marked with the current schema version
            // before AppDatabase opens it.
            QVERIFY(raw.exec(QString("PRAGMA user_version = %1").arg(AppDatabase::schemaVersion)));
        }
        m_db = std::make_unique<AppDatabase>(m_file.path());
        // The stored 2 reads as true and the stored 0 as false: the mapping tests for nonzero, not
        // for equality with 1.
        QCOMPARE(read("p1").active, true);
        QCOMPARE(read("p1").synced, false);
        m_db.reset();

        // On a new file the CHECK refuses the 2.
        QFile::remove(m_file.path());
        m_db = std::make_unique<AppDatabase>(m_file.path());
        await(m_db->insert(products(), ProductsCompanion::insert("p1", "Tea", 1.0)));
        m_db->close();
        RawSqlite raw(m_file.path());
        QVERIFY(!raw.exec("UPDATE products SET active = 2"));
        QVERIFY(raw.lastError().contains("CHECK constraint failed"));
    }

    void rowsCompareAndHashByValue() {
        auto product = ProductsCompanion::insert("p1", "Tea", 1.0);
        // -0.0 and 0.0 compare equal but differ in their bits, so a hash over the raw bits would
        // break the rule that equal rows hash alike.
        product.discount = -0.0;
        await(m_db->insert(products(), product));
        const Product a = read("p1");
        const Product b = read("p1");
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        Product c = a;
        c.discount = 0.0; // reals compare by value
        QVERIFY(a == c);
        QCOMPARE(qHash(a), qHash(c));
        c.quantity = 1.0;
        QVERIFY(!(a == c));
        Product d = a;
        d.createdAt = a.createdAt.toUTC(); // the same instant
        QVERIFY(a == d);
    }

    void textAndJsonFormsListEveryFieldInColumnOrder() {
        auto product = ProductsCompanion::insert("p1", "Tea", 12.0);
        product.code = "T-1";
        await(m_db->insert(products(), product));
        const Product p = read("p1");

        const QString text = p.toString();
        QVERIFY2(
            text.startsWith("Product(id: p1, serverId: null, name: Tea, nameAr: null, code: T-1, "
                            "sellingPrice: 12.0, "),
            qPrintable(text));
        QVERIFY(text.contains(", updatedAt: ") && text.endsWith(")"));
        // One separator per column gives 28. This works only while no sample value contains a
        // colon followed by a space.
        QCOMPARE(text.count(": "), 28);

        const JsonObject json = p.toJson();
        QStringList fields;
        for (const ColumnInfo* column : products().columns())
            fields.append(column->fieldName);
        // The keys must come out in column order, not sorted, and they are the C++ field names,
        // such as createdAt, not the SQL names.
        QCOMPARE(json.keys(), fields);
        QVERIFY(json["sellingPrice"].isReal());
        QVERIFY(json["active"].isBool());
        QVERIFY(json["serverId"].isNull());
        QCOMPARE(json["createdAt"].toInteger(), p.createdAt.toMSecsSinceEpoch());
        QVERIFY(
            JsonValue(json).serialize().startsWith(R"({"id":"p1","serverId":null,"name":"Tea",)"));

        const QString companionText = products().toString(product);
        QVERIFY(companionText.startsWith("ProductsCompanion(id: Value(p1), "));
        QVERIFY(companionText.endsWith(", rowid: Value.absent())"));
        // The 28 columns plus the extra rowid entry, which the companion has but the row doesn't.
        QCOMPARE(companionText.count(": "), 29);

        const auto columns = products().toColumns(product);
        // Only present fields are returned, in column order and not in the order they were set:
        // code was assigned last but comes before selling_price.
        QCOMPARE(columns.size(), 4);
        QCOMPARE(columns[0].first, "id");
        QCOMPARE(columns[1].first, "name");
        QCOMPARE(columns[2].first, "code");
        QCOMPARE(columns[3].first, "selling_price");
    }

    void joinsReadEachTableUnderItsPrefix() {
        await(m_db->insert(products(), ProductsCompanion::insert("p1", "Tea", 1.0)));
        auto child = ProductsCompanion::insert("p2", "Tea bags", 2.0);
        child.categoryId = "p1"; // any text column serves to join two rows here
        await(m_db->insert(products(), child));
        // Both sides of the join have the same column names, so each select list is built for its
        // own alias, and map() must be given that same alias to find its columns.
        const QString sql =
            "SELECT " + products().selectList("a") + ", " + products().selectList("b") +
            " FROM products a LEFT JOIN products b ON b.id = a.category_id ORDER BY a.id";
        const auto rows = await(m_db->customSelect(sql));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(products().map(rows[0], "a").id, "p1");
        // p1 has no category, so the LEFT JOIN fills the b side with nulls. mapOrNull turns that
        // into an empty result instead of a row of nulls.
        QVERIFY(!products().mapOrNull(rows[0], "b"));
        QCOMPARE(products().map(rows[1], "a").name, "Tea bags");
        QCOMPARE(products().mapOrNull(rows[1], "b")->name, "Tea");
        // No column was selected under the prefix c, and that raises an error rather than yielding
        // a row of default values.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, products().map(rows[0], "c"));
    }

    void autoincrementKeysComeFromSqliteAndAreNeverReused() {
        // This table exists only in this test, so it has to be created by hand in the new file.
        await(m_db->run([](Session& s) { s.customStatement(Note::table().createTableSql()); }));
        const auto& notes = Note::table();
        QVERIFY(!notes.hasRowid());
        // The column is NOT NULL, but an insert may leave it out because SQLite supplies the
        // value.
        QVERIFY(!notes.primaryKey().required());
        const qint64 first = await(m_db->insert(notes, NotesCompanion{.body = "a"}));
        const qint64 second = await(m_db->insert(notes, NotesCompanion{.body = "b"}));
        QVERIFY(second > first);
        // An empty filter deletes every row. With a plain integer key SQLite would then start
        // again at 1; AUTOINCREMENT remembers the highest key handed out, so the next one is still
        // larger.
        await(m_db->remove(notes, {}));
        const qint64 third = await(m_db->insert(notes, NotesCompanion{.body = "c"}));
        QVERIFY(third > second);
        QVERIFY(notes.toString(NotesCompanion{.body = "c"}).endsWith("createdAt: Value.absent())"));
        const auto rows = await(m_db->select(notes));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.front().id, third);
        QVERIFY(rows.front().toJson()["id"].isInteger());
    }

    void selectsFilterOrderAndPage() {
        await(m_db->transaction([this](Session& s) {
            for (int i = 0; i < 30; ++i) {
                // Ids are padded to two digits, p00 to p29, and the price equals the index. Odd
                // indexes are tea and even ones coffee, 15 rows each.
                auto p = ProductsCompanion::insert(QString("p%1").arg(i, 2, 10, QChar('0')),
                                                   i % 2 ? "Odd tea" : "Even coffee", double(i));
                s.insert(products(), p);
            }
        }));
        // Tea prices in descending order are 29, 27, 25, 23, 21, 19 and so on. Skipping five and
        // taking five leaves 19 down to 11.
        const auto page = await(m_db->select(products(), Query{.where = "name LIKE ?",
                                                               .args = {"%tea%"},
                                                               .orderBy = "selling_price DESC",
                                                               .limit = 5,
                                                               .offset = 5}));
        QCOMPARE(page.size(), 5);
        QCOMPARE(page.front().sellingPrice, 19.0);
        QCOMPARE(page.back().sellingPrice, 11.0);
        QCOMPARE(await(m_db->run([this](Session& s) {
                     return s.count(products(), "name LIKE ?", {"%coffee%"});
                 })),
                 15);
        const auto total =
            await(m_db->customSelect("SELECT SUM(selling_price) AS total FROM products"));
        // The sum of 0 to 29 is 30 * 29 / 2 = 435.
        QCOMPARE(total.front().real("total"), 435.0);
    }
};

// The test class is defined in a .cpp file with Q_OBJECT, so the moc output has to be included
// after it, as the last line does.
LUMORA_TEST_GUILESS_MAIN(TestTableMachinery)
#include "tst_table_machinery.moc"
