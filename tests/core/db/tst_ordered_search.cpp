// The product lists' searches in name order through the ordered search
// return exactly the rows, in the order, of the plain LIKE query read in that
// order: ASCII letters in any case, Arabic and other letters as stored,
// digits, "%" and "_" typed, nothing found, pages deep and by key, with a
// category; and they follow every write to the products.

#include "core/db/ordered_search.h"
#include "core/sync/pull_support.h"
#include "core/sync/sync_queue_dao.h"
#include "features/products/data/product_repository.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/raw_sqlite.h"
#include "support/test_main.h"

using namespace catalogue_records;

namespace {

const QString plainSql = QStringLiteral(
    "SELECT id FROM products WHERE active = 1 AND (name LIKE ?1 OR code LIKE ?1 OR name_ar LIKE "
    "?1)%1 ORDER BY name ASC, code ASC, name_ar ASC, rowid ASC");

struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ProductRepository products{db, queue};
    QString fruit = category(db, "Fruit");
    QString drinks = category(db, "Drinks");

    Fixture() {
        // Inserted out of name order, so that rowid order is not name order.
        for (int i = 29; i >= 0; --i)
            product(db, {.name = QString("Tea %1").arg(i, 2, 10, QChar('0')),
                         .code = QString("T-%1").arg(i),
                         .categoryId = i % 3 == 0 ? drinks : fruit});
        const QList<ProductRecord> records{
            {.name = "tEa pot", .code = "POT_1", .nameAr = QString::fromUtf8("إبريق شاي")},
            {.name = "TEA SET", .categoryId = drinks},
            {.name = "Bread", .code = "B%5", .nameAr = QString::fromUtf8("خبز")},
            {.name = "Apple juice 100%", .code = "AJ-100", .categoryId = fruit},
            {.name = "Apple_b", .code = "A_B"},
            {.name = "Ab", .code = "AXB"},
            {.name = QString::fromUtf8("Café"), .code = "CF1"},
            {.name = QString::fromUtf8("CAFÉ"), .code = "CF2"},
            {.name = QString::fromUtf8("شاي أخضر"), .code = "G12", .categoryId = drinks},
            {.name = "Ea sauce", .code = "21"},
            // Two products alike in every sorted column: the rowid orders them.
            {.name = "Twin", .code = "TW"},
            {.name = "Twin", .code = "TW"},
            {.name = "Tea gone", .code = "T-OLD", .active = false},
            {.name = "Emoji 😀 box", .code = "E1"},
        };
        for (const ProductRecord& record : records)
            product(db, record);
    }

    QStringList plain(const QString& typed, const std::optional<QStringList>& categories,
                      const QString& more = {}, const SqlArgs& moreArgs = {}) {
        SqlArgs args{"%" + typed + "%"};
        QString condition;
        if (categories) {
            QStringList marks;
            for (const QString& id : *categories) {
                args << id;
                marks << QString("?%1").arg(args.size());
            }
            condition = QString(" AND category_id IN (%1)").arg(marks.join(", "));
        }
        for (const SqlValue& arg : moreArgs) {
            args << arg;
            condition += more.arg(args.size());
        }
        QStringList ids;
        for (const ResultRow& row : await(db.customSelect(plainSql.arg(condition), args)))
            ids << row.text("id");
        return ids;
    }

    static QStringList ids(const QList<Product>& rows) {
        QStringList found;
        for (const Product& p : rows)
            found << p.id;
        return found;
    }

    QString nameOf(const QString& id) { return await(products.getById(id))->name; }

    // The rows the ordered search itself finds, each chunk decided by the
    // plain LIKE, whatever path the repository takes for the text;
    // `narrowed`: walking only the rows the trigram index names from the
    // first row tested on.
    QStringList walked(const QString& typed, const std::optional<QStringList>& categories,
                       qint64 skip, bool narrowed = false) {
        return await(db.run([&](Session& s) {
            OrderedSearch* ordered = OrderedSearch::of(s, AppDatabase::productOrder());
            OrderedSearch::Request request{
                .typed = typed, .groups = categories, .skip = skip, .count = 20};
            if (narrowed) {
                request.narrowing = [&] {
                    return AppDatabase::productSearch().candidates(s, typed);
                };
                request.testedBeforeNarrowing = 1;
                request.searchBeforeNarrowing = {};
            }
            const QList<qint64> rows = ordered->page(s, request, [&](const QList<qint64>& chunk) {
                QSet<qint64> matched;
                for (const ResultRow& row : s.customSelect(
                         "SELECT rowid FROM products WHERE active = 1 AND (name LIKE ?1 OR "
                         "code LIKE ?1 OR name_ar LIKE ?1) AND rowid IN (SELECT value FROM "
                         "json_each(?2))",
                         {"%" + typed + "%", rowidArray(chunk)}))
                    matched.insert(row.integer("rowid"));
                return matched;
            });
            QStringList found;
            for (const qint64 rowid : rows)
                found << sqlToText(s.scalar("SELECT id FROM products WHERE rowid = ?1", {rowid}));
            return found;
        }));
    }
};

} // namespace

class TestOrderedSearch : public QObject {
    Q_OBJECT

private slots:
    void pagesAreThoseOfThePlainLike_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("inCategories");
        QTest::newRow("one letter") << "t" << false;
        QTest::newRow("one letter, other case, in categories") << "T" << true;
        QTest::newRow("two letters, mixed case") << "tE" << false;
        QTest::newRow("three letters") << "TEA" << false;
        QTest::newRow("letters present, not adjacent") << "ae" << false;
        QTest::newRow("every pair held, the text by none") << "tEa sauce" << false;
        QTest::newRow("pieces held apart, not in one column") << "tea%21" << false;
        QTest::newRow("pair across a space") << "a s" << false;
        QTest::newRow("digits") << "1" << false;
        QTest::newRow("two digits, in categories") << "12" << true;
        QTest::newRow("percent typed") << "100%" << false;
        QTest::newRow("percent alone") << "%" << false;
        QTest::newRow("percent between letters") << "T%5" << false;
        QTest::newRow("underscore typed") << "_b" << false;
        QTest::newRow("underscore alone") << "_" << false;
        QTest::newRow("only wildcards") << "%_%" << false;
        QTest::newRow("accented, as stored") << QString::fromUtf8("é") << false;
        QTest::newRow("accented, other case") << QString::fromUtf8("É") << false;
        QTest::newRow("arabic") << QString::fromUtf8("شا") << false;
        QTest::newRow("arabic, in categories") << QString::fromUtf8("ش") << true;
        QTest::newRow("arabic letters held, the pair by none") << QString::fromUtf8("يش") << false;
        QTest::newRow("arabic letter none holds") << QString::fromUtf8("ظ") << false;
        QTest::newRow("emoji") << QString::fromUtf8("😀") << false;
        QTest::newRow("the inactive product's text") << "OLD" << false;
        QTest::newRow("nothing matches") << "zq" << false;
        QTest::newRow("nothing in the categories") << "Twin" << true;
    }
    void pagesAreThoseOfThePlainLike() {
        QFETCH(QString, typed);
        QFETCH(bool, inCategories);
        Fixture f;
        const std::optional<QStringList> categories =
            inCategories ? std::optional(QStringList{f.fruit, f.drinks}) : std::nullopt;
        const QStringList all = f.plain(typed, categories);
        // Pages by offset, past the end included.
        for (qint64 offset : {0, 20, 40}) {
            const ProductPageQuery query{
                .offset = offset, .search = typed, .categoryIds = categories};
            const QStringList expected = all.mid(offset, 20);
            QCOMPARE(Fixture::ids(await(f.products.getPage(query))), expected);
            QCOMPARE(f.walked(typed, categories, offset), expected);
            QCOMPARE(f.walked(typed, categories, offset, true), expected);
        }
        if (all.size() < 8)
            return;
        // By key, as a list reads its next page and a window around its rows.
        const ProductPageQuery query{.search = typed, .categoryIds = categories};
        const QString from = f.nameOf(all[3]);
        const QString to = f.nameOf(all[7]);
        QCOMPARE(Fixture::ids(await(f.products.getRows(query, {.from = from, .to = {}}, 20))),
                 f.plain(typed, categories, " AND name >= ?%1", {from}).mid(0, 20));
        QStringList window = f.plain(typed, categories, " AND name >= ?%1", {from});
        window = QStringList(window.begin(),
                             std::find_if(window.begin(), window.end(),
                                          [&](const QString& id) { return f.nameOf(id) > to; }));
        QCOMPARE(
            Fixture::ids(await(f.products.getRows(query, {.from = from, .to = to}, std::nullopt))),
            window);
    }

    // Over rows filling several blocks, each holding other words: every one-
    // and two-character text over the rows' characters (letters in both
    // cases, a digit, the space, Arabic letters) gives the plain LIKE's first
    // two pages, and so do the texts of a row whose bytes are not UTF-8.
    void everyShortTextIsThePlainLike() {
        Fixture f;
        const QStringList words{"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
        for (int i = 0; i < 320; ++i)
            product(f.db, {.name = QString("%1 %2").arg(words[i % 8]).arg(i),
                           .code = QString("C%1").arg(i, 3, 10, QChar('0')),
                           .nameAr = i % 5 == 0 ? std::optional(QString::fromUtf8("منتج %1").arg(i))
                                                : std::nullopt,
                           .categoryId = i % 2 == 0 ? f.fruit : f.drinks});
        product(f.db, {.name = "Maestro", .code = "M1"});
        {
            RawSqlite raw(f.file.path());
            QVERIFY(raw.exec("UPDATE products SET name = CAST(x'4d696c6b2030ff' AS TEXT) "
                             "WHERE name = 'Milk 4'"));
        }
        QString characters = QString::fromUtf8(" 1أمنتجش");
        for (const QString& word : words)
            for (const QChar c : word)
                if (!characters.contains(c.toLower()))
                    characters += c.toLower();
        QStringList texts{"T", "E", "ilk", "lk 9", "ilk 0"};
        for (const QChar first : characters) {
            texts << QString(first);
            for (const QChar second : characters)
                texts << QString(first) + second;
        }
        texts << "SO"
              << "sO"
              << "oF" << QString::fromUtf8("تج");
        QStringList differing;
        for (const QString& typed : texts) {
            const QStringList all = f.plain(typed, std::nullopt);
            for (qint64 offset : {0, 20}) {
                if (Fixture::ids(await(f.products.getPage({.offset = offset, .search = typed}))) !=
                    all.mid(offset, 20))
                    differing << QString("'%1' at %2").arg(typed).arg(offset);
                if (f.walked(typed, std::nullopt, offset, true) != all.mid(offset, 20))
                    differing << QString("'%1' at %2, narrowed").arg(typed).arg(offset);
            }
        }
        QCOMPARE(differing, QStringList());
        // The row that is not UTF-8 is on the first page of what it holds.
        const QString unreadable =
            await(f.db.customSelect("SELECT id FROM products WHERE name LIKE 'Milk 0%'"))
                .value(0)
                .text("id");
        QVERIFY(f.plain("ilk", std::nullopt).mid(0, 20).contains(unreadable));
    }

    // Each kind of write over rows filling several blocks, one after another
    // so that rows changed before are changed again: after each, searches
    // for texts the write brings or takes away, with and without a category,
    // pages deep and a window by key, give the plain LIKE's rows.
    void pagesFollowEachKindOfWrite() {
        Fixture f;
        const QStringList words{"Tea", "Coffee", "Rice", "Sugar", "Milk", "Bread", "Soap", "Oil"};
        QStringList ids;
        for (int i = 0; i < 300; ++i)
            ids << product(f.db, {.name = QString("%1 %2").arg(words[i % 8]).arg(i),
                                  .code = QString("C%1").arg(i, 3, 10, QChar('0')),
                                  .categoryId = i % 2 == 0 ? f.fruit : f.drinks});
        const QStringList texts{"t", "ae", "tea", "Mae", "milk 1", "ice", "zz", "C0"};
        const auto differing = [&]() -> QStringList {
            QStringList found;
            for (const QString& typed : texts)
                for (const auto& categories :
                     {std::optional<QStringList>(), std::optional(QStringList{f.drinks})})
                    for (qint64 offset : {0, 20, 40}) {
                        const QStringList expected = f.plain(typed, categories).mid(offset, 20);
                        if (Fixture::ids(await(f.products.getPage(
                                {.offset = offset, .search = typed, .categoryIds = categories}))) !=
                            expected)
                            found << QString("'%1' at %2%3")
                                         .arg(typed)
                                         .arg(offset)
                                         .arg(categories ? " in a category" : "");
                        if (f.walked(typed, categories, offset, true) != expected)
                            found << QString("'%1' at %2%3, narrowed")
                                         .arg(typed)
                                         .arg(offset)
                                         .arg(categories ? " in a category" : "");
                    }
            // A window between two names, as a list reads around its rows.
            const ProductPageQuery query{.search = QString("e")};
            QStringList window = f.plain("e", std::nullopt, " AND name >= ?%1", {"Milk"});
            window = QStringList(window.begin(),
                                 std::find_if(window.begin(), window.end(), [&](const QString& id) {
                                     return f.nameOf(id) > "Soap 2";
                                 }));
            if (Fixture::ids(await(f.products.getRows(
                    query, {.from = QString("Milk"), .to = QString("Soap 2")}, std::nullopt))) !=
                window)
                found << "the window";
            return found;
        };
        const auto update = [&](const QString& sql, const SqlArgs& args = {}) {
            await(f.db.run([&](Session& s) { s.customUpdate(sql, args, {"products"}); }));
        };
        QCOMPARE(differing(), QStringList());
        // Renamed to the first, to a middle and to the last place, one to a
        // text no row held, two to one name (their rowids order them).
        update("UPDATE products SET name = 'Aaa first' WHERE id = ?1", {ids[17]});
        QCOMPARE(differing(), QStringList());
        update("UPDATE products SET name = 'Maestro tea' WHERE id IN (?1, ?2)", {ids[3], ids[250]});
        QCOMPARE(differing(), QStringList());
        update("UPDATE products SET name = 'Zz last' WHERE id = ?1", {ids[3]});
        QCOMPARE(differing(), QStringList());
        update("UPDATE products SET code = 'C0TEA' WHERE id = ?1", {ids[40]});
        QCOMPARE(differing(), QStringList());
        // Deactivated, active again, moved to another category.
        update("UPDATE products SET active = 0 WHERE id IN (?1, ?2, ?3)",
               {ids[0], ids[8], ids[250]});
        QCOMPARE(differing(), QStringList());
        update("UPDATE products SET active = 1 WHERE id = ?1", {ids[250]});
        QCOMPARE(differing(), QStringList());
        update("UPDATE products SET category_id = ?1 WHERE name LIKE 'Milk 1%'", {f.drinks});
        QCOMPARE(differing(), QStringList());
        // Pulls of new products, then changes to rows joined since read.
        ServerIdMap map;
        const auto pullInto = [&](Session& s, int from, int count) {
            for (int i = from; i < from + count; ++i) {
                auto row = ProductsCompanion::insert(
                    QString(), QString("%1 pulled %2").arg(words[(i * 3) % 8]).arg(i), 2);
                row.active = i % 7 != 0;
                row.categoryId = i % 2 == 0 ? f.fruit : f.drinks;
                upsertThroughMap(s, Product::table(), map, QString("s-%1").arg(i), std::nullopt,
                                 row, QDateTime::currentDateTime());
            }
        };
        const auto pull = [&](int from, int count) {
            await(f.db.transaction([&](Session& s) { pullInto(s, from, count); }));
        };
        pull(0, 150);
        // The write placed its own rows as it ended: none is left for the
        // next search to place.
        QCOMPARE(await(f.db.run([](Session& s) {
                     return sqlToInteger(
                         s.scalar(QString("SELECT count(*) FROM temp.\"%1_changes\"")
                                      .arg(AppDatabase::productOrder().name)));
                 })),
                 qint64(0));
        QCOMPARE(differing(), QStringList());
        pull(150, 100);
        QCOMPARE(differing(), QStringList());
        update("UPDATE products SET name = 'Tea again ' || name, active = 1 WHERE name LIKE "
               "'%pulled 4_'");
        QCOMPARE(differing(), QStringList());
        // Deleted, read rows and joined ones.
        update("DELETE FROM products WHERE name LIKE '%pulled 1_' OR name = 'Aaa first' OR name "
               "LIKE 'Rice 2%'");
        QCOMPARE(differing(), QStringList());
        // Writes rolled back to their savepoint, the rest of their transaction
        // kept: a rename of other rows, a second rename of a row the
        // transaction renamed, a pull's new row, a delete and a deactivation.
        await(f.db.run([&](Session& s) {
            s.transaction([&](Session& t) {
                t.customUpdate("UPDATE products SET name = 'Maestro 2' WHERE name = 'Tea 16'", {},
                               {"products"});
                try {
                    t.transaction([&](Session& inner) {
                        inner.customUpdate("UPDATE products SET name = 'Aaa back' WHERE name "
                                           "LIKE 'Soap 1%' OR name = 'Maestro 2'",
                                           {}, {"products"});
                        upsertThroughMap(inner, Product::table(), map, "s-back", std::nullopt,
                                         ProductsCompanion::insert(QString(), "Aaa tea back", 2),
                                         QDateTime::currentDateTime());
                        inner.customUpdate("DELETE FROM products WHERE name LIKE 'Tea 1%'", {},
                                           {"products"});
                        inner.customUpdate("UPDATE products SET active = 0 WHERE name LIKE "
                                           "'%pulled 2%'",
                                           {}, {"products"});
                        throw std::runtime_error("rolled back");
                    });
                } catch (const std::runtime_error&) {
                }
                upsertThroughMap(t, Product::table(), map, "s-kept", std::nullopt,
                                 ProductsCompanion::insert(QString(), "Maestro kept", 2),
                                 QDateTime::currentDateTime());
            });
        }));
        QCOMPARE(differing(), QStringList());
        QStringList maestros;
        for (const QString& id : f.plain("Maestro", std::nullopt))
            maestros << f.nameOf(id);
        QCOMPARE(maestros, QStringList({"Maestro 2", "Maestro 2", "Maestro kept", "Maestro tea"}));
        // A transaction rolled back whole after a pull's rows and a rename.
        try {
            await(f.db.transaction([&](Session& s) {
                pullInto(s, 2000, 40);
                s.customUpdate("UPDATE products SET name = 'Aaa gone' WHERE name = 'Maestro 2'", {},
                               {"products"});
                throw std::runtime_error("rolled back");
            }));
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(differing(), QStringList());
        // More rows changed than are placed one by one: all read again.
        pull(1000, int(OrderedSearch::kMaxChanged) + 10);
        QCOMPARE(differing(), QStringList());
        update("UPDATE products SET name = 'Aaa again' WHERE id = ?1", {ids[99]});
        QCOMPARE(differing(), QStringList());
    }

    // A one-letter search goes through the ordered search, which reads the
    // rows again after every write that can change a page.
    void pagesFollowEveryWrite() {
        Fixture f;
        StatementLog statements;
        f.db.setStatementObserver(statements.observer());
        // The first two pages of "t" and "a" and of "t" in a category, or
        // the first difference from the plain LIKE.
        const auto check = [&]() -> QString {
            for (const QString& typed : {QString("t"), QString("a")})
                for (const auto& categories :
                     {std::optional<QStringList>(), std::optional(QStringList{f.fruit})})
                    for (qint64 offset : {0, 20}) {
                        const QStringList found = Fixture::ids(await(f.products.getPage(
                            {.offset = offset, .search = typed, .categoryIds = categories})));
                        if (found != f.plain(typed, categories).mid(offset, 20))
                            return QString("%1 at %2").arg(typed).arg(offset);
                    }
            return {};
        };
        QCOMPARE(check(), QString());
        QVERIFY(!statements.take().filter("json_each").isEmpty());

        const QString added = await(
            f.products.create({.name = "Aat first", .sellingPrice = 1, .categoryId = f.fruit}));
        QCOMPARE(check(), QString());
        await(f.products.update(added, {.sellingPrice = 1, .name = QString("Zt last")}));
        QCOMPARE(check(), QString());
        await(f.products.update(added, {.sellingPrice = 1, .categoryId = f.drinks}));
        QCOMPARE(check(), QString());
        await(f.products.remove(added));
        QCOMPARE(check(), QString());
        await(f.db.remove(f.db.products(), "name IN ('Tea 00', 'Tea 05')"));
        QCOMPARE(check(), QString());

        // A pull: many rows written in one transaction through the server-id map.
        ServerIdMap map;
        await(f.db.transaction([&](Session& s) {
            for (int i = 0; i < 30; ++i) {
                auto row = ProductsCompanion::insert(QString(), QString("At pulled %1").arg(i), 2);
                row.active = i % 4 != 0;
                row.categoryId = f.fruit;
                upsertThroughMap(s, Product::table(), map, QString("s-%1").arg(i), std::nullopt,
                                 row, QDateTime::currentDateTime());
            }
        }));
        QCOMPARE(check(), QString());

        // Another connection's write.
        {
            RawSqlite raw(f.file.path());
            QVERIFY(raw.exec("UPDATE products SET name = 'A tea first' WHERE name = 'Tea 29'"));
        }
        QCOMPARE(check(), QString());

        // Inside a transaction that wrote the table, the page follows its
        // write; once it is rolled back, the rows are as before.
        const auto inside = await(f.db.run([&](Session& s) {
            try {
                s.transaction([&](Session& t) {
                    t.customUpdate("UPDATE products SET active = 0 WHERE name = 'Tea 01'", {},
                                   {"products"});
                    const QList<Product> page =
                        ProductRepository::selectPage(t, {.search = QString("Tea 0")});
                    throw std::runtime_error(page.value(0).name.toStdString());
                });
            } catch (const std::runtime_error& error) {
                return QString::fromStdString(error.what());
            }
            return QString();
        }));
        QCOMPARE(inside, QString("Tea 02"));
        QCOMPARE(await(f.products.getPage({.search = QString("Tea 0")})).value(0).name,
                 QString("Tea 01"));
        QCOMPARE(check(), QString());
    }
};

LUMORA_TEST_GUILESS_MAIN(TestOrderedSearch)
#include "tst_ordered_search.moc"
