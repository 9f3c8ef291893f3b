// The lists' substring searches through the trigram indexes return exactly
// the rows, in the order, that the plain LIKE over the same columns returns:
// Latin and Arabic text as stored, digits, wildcards, FTS syntax and quotes
// typed by the user, one to three characters, and after renames, deletions,
// pulls and the opening of a file that had no index.

#include "core/db/order_line_search.h"
#include "core/db/text_search.h"
#include "core/sync/pull_support.h"
#include "core/sync/sync_queue_dao.h"
#include "features/contacts/data/contact_repository.h"
#include "features/products/data/product_repository.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/older_files.h"
#include "support/raw_sqlite.h"
#include "support/test_main.h"

#include <QSignalSpy>

using namespace catalogue_records;

namespace {

// Declaration order matters: the temporary file gives db its path, and the queue and repositories
// are built from db, so each member must stand below what it uses. Destruction runs the other way,
// ending the repositories before the database and the database before its file. ids comes last but
// is already built when the constructor body calls fill().
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ProductRepository products{db, queue};
    ContactRepository contacts{db, queue};

    Fixture() { fill(); }

    void fill() {
        const QList<ProductRecord> records{
            {.name = "Tea Green", .code = "TG-100", .nameAr = QString::fromUtf8("شاي أخضر")},
            {.name = "tea black", .code = "tb_200", .nameAr = QString::fromUtf8("شاي أسود")},
            {.name = "TEAPOT", .code = "100%", .nameAr = QString::fromUtf8("إبريق")},
            {.name = "Coffee 12 beans", .code = "C12"},
            {.name = QString::fromUtf8("Café crème"), .code = "CAFE"},
            {.name = QString::fromUtf8("CAFÉ CRÈME"), .code = "CAFE2"},
            {.name = "Say \"hello\" AND NEAR(x) *", .code = "Q\"1"},
            {.name = "Rice 5kg", .code = "R_5", .nameAr = QString::fromUtf8("أَرُزّ")},
            {.name = "Rice 10kg", .code = "R-10", .nameAr = QString::fromUtf8("أرز")},
            {.name = "Old tea", .code = "OT", .active = false},
            {.name = "Sugar"},
            {.name = "Emoji 😀😀😀 box", .code = "E1"},
        };
        // Records go in one by one in list order, so an index into ids is a position in the list
        // above: ids[0] is "Tea Green", ids[3] "Coffee 12 beans", ids[7] "Rice 5kg". A record
        // added in the middle would move the variants below to other products.
        for (const ProductRecord& record : records)
            ids << product(db, record);
        // The barcode is held by the variant alone, so typing 6291041 finds "Rice 5kg" through the
        // watch and nothing through the product list, whose LIKE reads products only.
        variant(db, ids[7], "Basmati long grain", QString("6291041500213"));
        variant(db, ids[3], "Dark roast", QString("1234567890"), false);
        for (const ContactInput& contact :
             QList<ContactInput>{{.name = "Ahmed Ali", .phone = "+966 500 100", .email = "a@x.sa"},
                                 {.name = "ahmed ALI", .phone = "0500100"},
                                 {.name = QString::fromUtf8("أحمد علي"), .email = "ahmed@y.com"},
                                 {.name = "100% Supplies", .phone = "1_2_3"},
                                 {.name = "Quote \"Co\"", .email = "q@q.q"}})
            await(contacts.create(contact));
    }

    // The plain LIKE of the product list, without the index.
    QStringList plainProducts(const QString& typed) {
        // The typed text is not escaped, so % and _ act as wildcards: 100% becomes %100%% and
        // finds the code TG-100 as well as 100%. One bound value serves the three uses of ?1. The
        // sort columns matter because the lists are compared in order.
        return column("SELECT id FROM products WHERE active = 1 AND (name LIKE ?1 OR code LIKE ?1 "
                      "OR name_ar LIKE ?1) ORDER BY name ASC, code ASC, name_ar ASC",
                      "%" + typed + "%");
    }
    QStringList searchedProducts(const QString& typed) {
        QStringList found;
        for (const Product& p : await(products.getRows({.search = typed}, {}, std::nullopt)))
            found << p.id;
        return found;
    }
    // The plain LIKE of the searched product watch (variants included).
    QStringList plainWatch(const QString& typed) {
        // SQLite's built-in LOWER folds ASCII letters only, while toLower() folds accented ones
        // too. Typing CAFÉ therefore looks for café, which is in "café crème" but not in "cafÉ
        // crÈme"; the product list, which folds neither side, finds the capitalised row instead.
        // EXISTS keeps a product to one row however many of its variants match.
        return column(
            "SELECT p.id FROM products p WHERE p.active = 1 AND (LOWER(p.name) LIKE ?1 OR "
            "LOWER(p.code) LIKE ?1 OR LOWER(p.name_ar) LIKE ?1 OR EXISTS (SELECT 1 FROM "
            "product_variants v WHERE v.product_id = p.id AND v.active = 1 AND (LOWER(v.name) "
            "LIKE ?1 OR LOWER(v.code) LIKE ?1 OR LOWER(v.barcode) LIKE ?1 OR LOWER(v.name_ar) "
            "LIKE ?1))) ORDER BY p.name ASC",
            "%" + typed.toLower() + "%");
    }
    QStringList watchedProducts(const QString& typed) {
        auto watch = products.watchAll(typed);
        // wait() sees only signals emitted while it runs, so the spy is attached at once, before
        // the event loop turns again. The watch's value is read after the first change, and a
        // timeout gives a list that cannot equal a list of ids, so the comparison fails with a
        // readable reason.
        QSignalSpy changed(watch.get(), &WatchBase::changed);
        if (!changed.wait(kTestWaitMs))
            return {"no answer"};
        QStringList found;
        for (const Product& p : *watch->value())
            found << p.id;
        return found;
    }
    QStringList plainContacts(const QString& typed) {
        // Contacts have no active filter here, and the id settles the order of equal names.
        return column("SELECT id FROM contacts WHERE (name LIKE ?1 OR phone LIKE ?1 OR email LIKE "
                      "?1) ORDER BY name ASC, id ASC",
                      "%" + typed + "%");
    }
    QStringList searchedContacts(const QString& typed) {
        auto watch = contacts.watchAll(typed);
        QSignalSpy changed(watch.get(), &WatchBase::changed);
        if (!changed.wait(kTestWaitMs))
            return {"no answer"};
        QStringList found;
        for (const Contact& c : *watch->value())
            found << c.id;
        return found;
    }

    // Reads the column named id, so a query passed here has to return one under that name; the
    // pattern is bound as ?1.
    QStringList column(const QString& sql, const QString& pattern) {
        QStringList values;
        for (const ResultRow& row : await(db.customSelect(sql, {pattern})))
            values << row.text(QStringLiteral("id"));
        return values;
    }

    QStringList ids;
};

// The order lines' name tally as stored, and as counted from the lines
// ("name=count", sorted): the two agree whenever the tally is right.
QStringList storedTally(const QString& path) {
    // Reads the database file through its own raw connection, so it sees what the triggers left in
    // the table and not an answer worked out by the search code.
    return RawSqlite(path).column("SELECT value || '=' || holders FROM order_item_names_search "
                                  "ORDER BY value");
}
QStringList countedTally(const QString& path) {
    // Lines without a name are left out, since GROUP BY would gather them into a group of their
    // own that has no text to show.
    return RawSqlite(path).column("SELECT product_name || '=' || count(*) FROM order_items "
                                  "WHERE product_name IS NOT NULL GROUP BY product_name "
                                  "ORDER BY product_name");
}

} // namespace

class TestTextSearch : public QObject {
    Q_OBJECT

private slots:
    void searchesReturnWhatThePlainLikeReturns_data() {
        QTest::addColumn<QString>("typed");
        // One or two characters are too short for a trigram, so these rows cover searches the
        // index cannot narrow; trigramQuery gives no query for such text.
        QTest::newRow("one letter") << "t";
        QTest::newRow("two letters") << "Te";
        QTest::newRow("three letters, any case") << "tEa";
        QTest::newRow("words") << "Tea Green";
        QTest::newRow("digits") << "100";
        QTest::newRow("two digits") << "12";
        QTest::newRow("percent typed") << "100%";
        // Both runs are long enough to be looked up, but a query that joins them with AND says
        // nothing of their order. The LIKE does: "Tea Green" matches because "een" comes after
        // "Tea".
        QTest::newRow("percent between runs") << "Tea%een";
        QTest::newRow("percent between short runs") << "T%a";
        QTest::newRow("underscore") << "R_5";
        // The underscore stands for the space in "Rice 5kg", so the runs around it, "ice" and
        // "5kg", have to be looked up apart.
        QTest::newRow("underscore in a run") << "ice_5kg";
        // Leaves no text to look up, while the LIKE still matches a column that holds at least one
        // character.
        QTest::newRow("only wildcards") << "%_%";
        QTest::newRow("accented, as stored") << QString::fromUtf8("Café");
        QTest::newRow("accented, other case") << QString::fromUtf8("CAFÉ");
        QTest::newRow("arabic") << QString::fromUtf8("شاي");
        QTest::newRow("arabic two letters") << QString::fromUtf8("أر");
        // Diacritics are characters of their own in the stored text. This spelling finds "Rice
        // 5kg" and the bare one in the next row finds "Rice 10kg", neither finding the other.
        QTest::newRow("arabic with diacritics") << QString::fromUtf8("أَرُزّ");
        QTest::newRow("arabic without diacritics") << QString::fromUtf8("أرز");
        QTest::newRow("double quotes") << "\"hello\"";
        QTest::newRow("unbalanced quote") << "Q\"1";
        QTest::newRow("query syntax") << "AND NEAR(x) *";
        // Read as FTS syntax this would ask for tea in the name column and find rows; taken as
        // plain text it is in none of them.
        QTest::newRow("column filter syntax") << "name:tea";
        QTest::newRow("minus and caret") << "-^R-10";
        // Three characters but six UTF-16 units: the shortest emoji text that makes a trigram.
        QTest::newRow("emoji") << QString::fromUtf8("😀😀😀");
        QTest::newRow("inactive only") << "Old tea";
        QTest::newRow("variant barcode") << "6291041";
        QTest::newRow("inactive variant") << "Dark roast";
        QTest::newRow("phone") << "500 100";
        QTest::newRow("e-mail") << "@x.sa";
        QTest::newRow("contact, any case") << "AHMED";
        QTest::newRow("nothing matches") << "zzzq";
    }
    void searchesReturnWhatThePlainLikeReturns() {
        QFETCH(QString, typed);
        // A new file for each data row. The expected rows come from the plain SQL at run time, so
        // a new search text needs no expected count.
        Fixture f;
        QCOMPARE(f.searchedProducts(typed), f.plainProducts(typed));
        QCOMPARE(f.watchedProducts(typed), f.plainWatch(typed));
        QCOMPARE(f.searchedContacts(typed), f.plainContacts(typed));
    }

    // The index follows every write: a rename, a code change, a deletion,
    // a pulled insert and update, and rows deleted outright.
    void theIndexFollowsEveryWrite() {
        Fixture f;
        // The rows found, or -1 when they differ from the plain LIKE's.
        const auto same = [&](const QString& typed) -> qsizetype {
            // Agreement alone would pass if both sides were wrongly empty, and a count alone would
            // pass with the wrong rows, so the checks below need both.
            const QStringList searched = f.searchedProducts(typed);
            return searched == f.plainProducts(typed) ? searched.size() : -1;
        };
        QCOMPARE(same("Green"), 1);
        await(f.products.update(f.ids[0], {.sellingPrice = 2, .name = QString("Tea Jasmine")}));
        QCOMPARE(same("Green"), 0);
        QCOMPARE(same("Jasmine"), 1);
        await(f.products.update(f.ids[0], {.sellingPrice = 2, .code = QString("JAS-9")}));
        QCOMPARE(same("JAS-9"), 1);
        QCOMPARE(same("TG-100"), 0);
        await(f.products.remove(f.ids[0]));
        QCOMPARE(same("Jasmine"), 0);

        // Written by the pull, through its server-id map.
        ServerIdMap map;
        await(f.db.transaction([&](Session& s) {
            // The row is made active because the searches list active products only.
            auto row = ProductsCompanion::insert(QString(), "Pulled lentils", 3.0);
            row.active = true;
            upsertThroughMap(s, Product::table(), map, "s-1", std::nullopt, row,
                             QDateTime::currentDateTime());
        }));
        QCOMPARE(same("lentil"), 1);
        await(f.db.transaction([&](Session& s) {
            // The same map and server id lead to the row inserted above, so this is an update. It
            // sets name and price alone, and the row is still found afterwards, so active kept its
            // value.
            ProductsCompanion row;
            row.name = QString("Pulled chickpeas");
            row.sellingPrice = 3.0;
            upsertThroughMap(s, Product::table(), map, "s-1", std::nullopt, row,
                             QDateTime::currentDateTime());
        }));
        QCOMPARE(same("lentil"), 0);
        QCOMPARE(same("chickpea"), 1);

        // Deletes both rice rows through the database, past the repository. "kg" is too short for
        // the index, so the count below checks the rows, and the integrity check after it looks at
        // the index itself.
        await(f.db.remove(f.db.products(), "name LIKE 'Rice%'"));
        QCOMPARE(same("kg"), 0);
        for (const TextSearchIndex* index : AppDatabase::allSearchIndexes()) {
            RawSqlite raw(f.file.path());
            // FTS5 takes commands as an insert into a column named like the table, hence the name
            // twice, both filled by one arg(). The command stores no row and returns an error if
            // the index is inconsistent.
            QVERIFY2(
                raw.exec(QString("INSERT INTO %1(%1) VALUES ('integrity-check')").arg(index->name)),
                qPrintable(raw.lastError()));
        }
    }

    // More rows hold the text than the index narrows to: the plain scan
    // answers, with the same rows.
    void aCommonTextFallsBackToThePlainScan() {
        Fixture f;
        await(f.db.transaction([&](Session& s) {
            // Five rows past the limit, so candidates() must give up and return nothing. No
            // fixture record contains "Teacup", which makes the expected total exact.
            for (int i = 0; i < TextSearchIndex::narrowingLimit + 5; ++i)
                s.insert(f.db.products(),
                         ProductsCompanion::insert(newId(), QString("Teacup %1").arg(i), 1.0));
        }));
        // Shows that the fallback is really taken; the equal rows checked below could not tell a
        // scan from an index lookup.
        QVERIFY(await(f.db.run([](Session& s) {
            return !AppDatabase::productSearch().candidates(s, "Teacup").has_value();
        })));
        QCOMPARE(f.searchedProducts("Teacup").size(), TextSearchIndex::narrowingLimit + 5);
        QCOMPARE(f.searchedProducts("Teacup"), f.plainProducts("Teacup"));
        QCOMPARE(f.searchedProducts("Teacup 99"), f.plainProducts("Teacup 99"));
    }

    // A file whose index is missing (made before it existed) gains it at
    // open, filled from the rows already there; a second open changes nothing.
    void aFileWithoutTheIndexIsFilledAtOpen() {
        TempDatabaseFile file;
        {
            // The inner blocks close each connection before the next one opens the file, so the
            // raw connection drops the objects while no AppDatabase is using them.
            AppDatabase db(file.path());
            await(db.insert(db.products(), ProductsCompanion::insert("p1", "Green tea", 5.0)));
            ContactsCompanion contact = ContactsCompanion::insert("c1", "Ahmed Ali");
            await(db.insert(db.contacts(), contact));
        }
        {
            RawSqlite raw(file.path());
            for (const SchemaObject& object : AppDatabase::searchObjects())
                QVERIFY(
                    raw.exec((object.kind == SchemaObject::Kind::table ? QString("DROP TABLE ")
                                                                       : QString("DROP TRIGGER ")) +
                             object.name));
            // Proves the dropped objects covered every trigger in the file, so the next open
            // starts with none.
            QVERIFY(raw.column("SELECT name FROM sqlite_master WHERE type = 'trigger'").isEmpty());
        }
        AppDatabase db(file.path());
        SyncQueueDao queue(db);
        ProductRepository products(db, queue);
        await(db.open());
        const auto narrowed = await(
            db.run([](Session& s) { return AppDatabase::productSearch().candidates(s, "green"); }));
        // A value here means the index exists and answered; with an empty optional the page search
        // below could still succeed by a plain scan. Lower-case "green" finding "Green tea" shows
        // that the lookup ignores case.
        QVERIFY(narrowed.has_value());
        QCOMPARE(narrowed->size(), 1);
        QCOMPARE(await(products.getPage({.search = QString("een t")})).size(), 1);
        QCOMPARE(await(db.run([](Session& s) {
                     return AppDatabase::contactSearch().candidates(s, "med")->size();
                 })),
                 1);
        db.close();

        StatementLog statements;
        AppDatabase again(file.path());
        // Set before open(), because the statements run during the opening are the ones being
        // checked.
        again.setStatementObserver(statements.observer());
        await(again.open());
        QVERIFY(statements.take().filter("CREATE").isEmpty());
    }

    // A large file fills its index a range of rows at a time and says how far
    // it is, from 0 to 1; an index whose table survived (a trigger was lost)
    // is filled anew, not twice.
    void aLargeFillReportsItsProgress_data() {
        QTest::addColumn<bool>("wholeIndexMissing");
        QTest::newRow("index missing") << true;
        QTest::newRow("only a trigger missing") << false;
    }
    void aLargeFillReportsItsProgress() {
        QFETCH(bool, wholeIndexMissing);
        TempDatabaseFile file;
        // The last argument is whether the index table stays in the file, the opposite of the data
        // column.
        makeFileWithoutProductSearch(file.path(), 45'000, !wholeIndexMissing);
        AppDatabase db(file.path());
        QSignalSpy preparing(&db, &Database::preparing);
        await(db.open());
        // Keeps the event loop turning until the last report says 1.0, so the list is read once
        // the reports are complete.
        QTRY_VERIFY(!preparing.isEmpty() && preparing.last().at(0).toDouble() == 1.0);
        QList<double> shares;
        for (const QList<QVariant>& signal : preparing)
            shares << signal.at(0).toDouble();
        QCOMPARE(shares.first(), 0.0);
        // Three reports leave room for at least one between the first 0.0 and the final 1.0.
        QVERIFY(shares.size() >= 3);
        QVERIFY(std::is_sorted(shares.begin(), shares.end()));
        const auto count = [&db](const QString& typed) {
            return await(db.run([typed](Session& s) {
                return AppDatabase::productSearch().candidates(s, typed)->size();
            }));
        };
        QCOMPARE(count("Green tea"), 1);
        QCOMPARE(count("Item 44999"), 1);
        // "Item 4499" itself and the ten from "Item 44990" to "Item 44999". A range skipped near
        // the end of the fill would lower this count.
        QCOMPARE(count("Item 4499"), 11);
    }

    // The order lines' name tally counts each name's lines through inserts
    // (the same name again), renames (a name's last line moving
    // away, lines trading names, a change of other columns only) and deletes,
    // and the count of a LIKE pattern is the lines' own.
    void theLineNameTallyFollowsEveryWrite() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const auto write = [&](const QString& sql) {
            await(db.run([sql](Session& s) { s.customStatement(sql); }));
        };
        const auto rowsLike = [&](const QString& pattern) {
            return await(
                db.run([pattern](Session& s) { return orderLineNames().rowsLike(s, pattern); }));
        };
        write("INSERT INTO order_items (id, order_id, product_id, product_name, quantity, price) "
              "VALUES ('1', 'o', 'p', 'Quince', 1, 1), ('2', 'o', 'p', 'Tea', 1, 1), "
              "('3', 'o', 'p', 'Tea', 1, 1), ('4', 'o', 'p', 'Rice', 1, 1), "
              "('5', 'o', 'p', 'tea cup', 1, 1)");
        QCOMPARE(storedTally(file.path()),
                 (QStringList{"Quince=1", "Rice=1", "Tea=2", "tea cup=1"}));
        // Adds the counts of the matching names, whatever their case: Tea with 2 lines and tea cup
        // with 1.
        QCOMPARE(rowsLike("%tea%"), 3);
        QCOMPARE(rowsLike("%q%"), 1);
        // Takes away the only Quince line. The name must leave the tally altogether, as the stored
        // list below has no "Quince=0".
        write("UPDATE order_items SET product_name = 'Apple' WHERE id = '1'");
        QCOMPARE(rowsLike("%q%"), 0);
        write("UPDATE order_items SET product_name = 'Rice' WHERE id = '2'");
        write("UPDATE order_items SET product_name = 'Tea' WHERE id = '4'");
        write("UPDATE order_items SET quantity = 5");
        QCOMPARE(storedTally(file.path()),
                 (QStringList{"Apple=1", "Rice=1", "Tea=2", "tea cup=1"}));
        QCOMPARE(storedTally(file.path()), countedTally(file.path()));
        write("DELETE FROM order_items WHERE id IN ('3', '4')");
        QCOMPARE(storedTally(file.path()), (QStringList{"Apple=1", "Rice=1", "tea cup=1"}));
        QCOMPARE(rowsLike("%zz%"), 0);
    }

    // A file without the tally gains it at open, counted from the lines
    // there, a range of rowids at a time (a name on lines of several ranges
    // counted once, with all its lines).
    void aFileWithoutTheLineNameTallyIsFilledAtOpen() {
        TempDatabaseFile file;
        {
            AppDatabase db(file.path());
            await(db.run([](Session& s) {
                // 45,000 lines share seven names in turn, so lines of one name are spread over the
                // whole file. Item 0 to Item 3 get 6,429 lines and the other three 6,428, which
                // come out right only if the ranges are added together.
                s.customStatement(
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE "
                    "i < 44999) INSERT INTO order_items (id, order_id, product_id, product_name, "
                    "quantity, price) SELECT 'l' || i, 'o', 'p', 'Item ' || (i % 7), 1, 1 FROM n");
            }));
        }
        // Counted from the lines before the tally is dropped, so the expected values do not depend
        // on the fill under test.
        const QStringList counted = countedTally(file.path());
        QCOMPARE(counted.size(), 7);
        {
            RawSqlite raw(file.path());
            for (const SchemaObject& object : orderLineNames().schemaObjects())
                QVERIFY(
                    raw.exec((object.kind == SchemaObject::Kind::table ? QString("DROP TABLE ")
                                                                       : QString("DROP TRIGGER ")) +
                             object.name));
        }
        {
            AppDatabase db(file.path());
            await(db.open());
        }
        QCOMPARE(storedTally(file.path()), counted);
    }

    void typedTextBecomesQuotedPhrases_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("query");
        QTest::newRow("short") << "ab"
                               << "";
        QTest::newRow("plain") << "tea"
                               << "\"tea\"";
        // "gr" has two characters and is dropped from the query, so the query alone asks for less
        // than the typed pattern does.
        QTest::newRow("wildcards split") << "tea%gr_een"
                                         << "\"tea\" AND \"een\"";
        QTest::newRow("quotes doubled") << "a\"b\"c"
                                        << "\"a\"\"b\"\"c\"";
        QTest::newRow("syntax kept as text") << "x OR y*"
                                             << "\"x OR y*\"";
        QTest::newRow("surrogates count once") << QString::fromUtf8("😀😀") << "";
    }
    void typedTextBecomesQuotedPhrases() {
        QFETCH(QString, typed);
        QFETCH(QString, query);
        // An absent query is compared as an empty string, which is why the rows for text that is
        // too short expect "".
        QCOMPARE(trigramQuery(typed).value_or(QString()), query);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestTextSearch)
#include "tst_text_search.moc"
