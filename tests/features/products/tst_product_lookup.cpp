/*
 * Checks the product lookup and the scanner on a temporary database: search and category filters,
 * paging, finding a product by code, and the order of variants. Each test fills a fresh fixture
 * through its helpers, waits for the answers and compares names, in order. The filter tests also
 * build a small category tree, read the categories back and turn search and choice into one query,
 * which is then used for both the page and the count.
 */
#include "features/products/data/product_lookup.h"
#include "features/products/data/scanner_service.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

using namespace catalogue_records;

namespace {

// The database is opened on the temporary file, the lookup reads from it and the scanner goes
// through the lookup, so the members must keep this order.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    ProductLookup repository{db};
    ScannerService scanner{repository};

    QString product(const QString& name, const std::optional<QString>& categoryId = {},
                    const std::optional<QString>& code = {}, bool active = true,
                    const std::optional<QString>& nameAr = {}) {
        // Qualified because the plain name would find this member function instead of the shared
        // helper.
        return catalogue_records::product(db, {.name = name,
                                               .code = code,
                                               .nameAr = nameAr,
                                               .categoryId = categoryId,
                                               .active = active});
    }
    QString variant(const QString& productId, const QString& name, qint64 sortOrder,
                    bool active = true, const std::optional<QString>& code = {},
                    const std::optional<QString>& barcode = {}) {
        // The id is made here, so it can be handed back without reading the row again.
        const QString id = newId();
        auto row = ProductVariantsCompanion::insert(id, productId, name);
        row.sortOrder = sortOrder;
        row.active = active;
        row.code = code;
        row.barcode = barcode;
        await(db.insert(db.productVariants(), row));
        return id;
    }
    QStringList names(const QList<Product>& products) {
        QStringList out;
        for (const Product& p : products)
            out << p.name;
        return out;
    }
};

// Categories with a subtree under an active and under an inactive child, and
// a parent chain that loops.
struct Catalogue {
    QHash<QString, QString> categories;

    // The order matters, as each category needs its parent's id: Drinks over Soft over Cola, and
    // Snacks over the inactive Old over Chips.
    explicit Catalogue(Fixture& f) {
        auto& c = categories;
        c["Drinks"] = category(f.db, "Drinks");
        c["Soft"] = category(f.db, "Soft", c["Drinks"]);
        c["Cola"] = category(f.db, "Cola", c["Soft"]);
        c["Snacks"] = category(f.db, "Snacks");
        c["Old"] = category(f.db, "Old", c["Snacks"], {}, false);
        c["Chips"] = category(f.db, "Chips", c["Old"]);
        c["LoopA"] = category(f.db, "LoopA");
        c["LoopB"] = category(f.db, "LoopB", c["LoopA"]);
        // The loop can only be closed afterwards: LoopB needs LoopA's id to be created, so LoopA
        // gets its parent by an update.
        CategoriesCompanion loop;
        loop.parentId = c["LoopB"];
        await(f.db.update(f.db.categories(), loop, "id = ?", {c["LoopA"]}));

        // "abc" sits in a different place in each match: in this name, in Water's code and in
        // Juice's Arabic name. "Old abc" matches too but is inactive, so no list may show it.
        f.product("ABC Cola", c["Cola"]);
        f.product("Water", c["Drinks"], QString("12abc"));
        f.product("Juice", c["Soft"], {}, true, QString::fromUtf8("عصير abc"));
        f.product("Old abc", c["Drinks"], {}, false);
        f.product("Crisps", c["Chips"]);
        f.product("Nuts", c["Snacks"]);
        f.product("Ring", c["LoopB"]);
    }

    // An empty name means no choice and gives no id. A name that was never added would give an
    // empty id instead of none, so the table rows must use names created above.
    std::optional<QString> id(const QString& name) const {
        return name.isEmpty() ? std::nullopt : std::optional(categories.value(name));
    }
};

} // namespace

class TestProductLookup : public QObject {
    Q_OBJECT

private slots:
    void products_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("subcategory");
        QTest::addColumn<QStringList>("expected");

        // In name order, as the lookup returns them. Crisps is here although its category hangs
        // under an inactive one: without a category choice that does not matter.
        const QStringList all{"ABC Cola", "Crisps", "Juice", "Nuts", "Ring", "Water"};
        QTest::newRow("all active") << ""
                                    << ""
                                    << "" << all;
        QTest::newRow("name, code and Arabic name; not inactive")
            << "abc"
            << ""
            << "" << QStringList{"ABC Cola", "Juice", "Water"};
        // No product under Snacks matches "abc", so the three results show that the category is
        // left out once there is a search.
        QTest::newRow("a search ignores the categories")
            << "abc"
            << "Snacks"
            << "" << QStringList{"ABC Cola", "Juice", "Water"};
        // The leading space is part of the search: of the active products only Juice's Arabic name
        // has a space before "abc", while "ABC Cola" and "12abc" do not.
        QTest::newRow("untrimmed") << " abc"
                                   << ""
                                   << "" << QStringList{"Juice"};
        QTest::newRow("underscore is a wildcard") << "C_la"
                                                  << ""
                                                  << "" << QStringList{"ABC Cola"};
        // Needs an a, anything between and another a, which of the active products only "ABC Cola"
        // has.
        QTest::newRow("percent is a wildcard") << "A%a"
                                               << ""
                                               << "" << QStringList{"ABC Cola"};
        QTest::newRow("category with its child and grandchild")
            << ""
            << "Drinks"
            << "" << QStringList{"ABC Cola", "Juice", "Water"};
        // Cola lies under Soft, yet "ABC Cola" is not listed: a subcategory choice does not reach
        // down the tree.
        QTest::newRow("subcategory lists its own products") << ""
                                                            << "Drinks"
                                                            << "Soft" << QStringList{"Juice"};
        // Chips is itself active but can only be reached through the inactive Old, so Crisps is
        // lost and only Nuts, directly in Snacks, remains.
        QTest::newRow("inactive child cuts its subtree") << ""
                                                         << "Snacks"
                                                         << "" << QStringList{"Nuts"};
        // LoopA and LoopB are each other's parent; the search for children must end, and list Ring
        // once.
        QTest::newRow("parent chain looping") << ""
                                              << "LoopA"
                                              << "" << QStringList{"Ring"};
    }

    void products() {
        QFETCH(QString, search);
        QFETCH(QString, category);
        QFETCH(QString, subcategory);
        QFETCH(QStringList, expected);
        Fixture f;
        const Catalogue catalogue(f);
        const auto categories = await(f.repository.categories());
        const auto query = ProductLookupQuery::of(search, catalogue.id(category),
                                                  catalogue.id(subcategory), categories);
        QCOMPARE(f.names(await(f.repository.getPage(query))), expected);
        // The same query must count what the page shows. The two can be compared because each
        // expected list fits on one page.
        QCOMPARE(await(f.repository.count(query)), qint64(expected.size()));
    }

    // Pages in name order put together give the whole list once; a window
    // read again by names gives the rows between them.
    void paging() {
        Fixture f;
        QStringList expected;
        for (int i = 0; i < 95; ++i)
            expected << QString("P%1").arg(i, 2, 10, QChar('0'));
        // Inserted backwards, so rows returned in insertion order would fail the comparison.
        for (qsizetype i = expected.size() - 1; i >= 0; --i)
            f.product(expected[i]);
        // Would sort right after P50, and so shift every later row if it were counted.
        f.product("P50 inactive", {}, {}, false);
        QStringList read;
        // Ends at the first page that is not full; were the total an exact multiple of the page
        // size, an empty page would end it.
        for (qint64 offset = 0;; offset += ProductLookup::pageSize) {
            const auto page = await(f.repository.getPage({}, offset));
            read << f.names(page);
            if (page.size() < ProductLookup::pageSize)
                break;
        }
        QCOMPARE(read, expected);
        // Both ends of the range belong to it: P10 to P19 are ten rows.
        const auto window = await(f.repository.getRows(
            {}, ProductKeyRange{.from = QString("P10"), .to = QString("P19")}, std::nullopt));
        QCOMPARE(f.names(window), expected.mid(10, 10));
    }

    void findByCode_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // 111 is the code of "Coded" and also the barcode of the variant Red. The product's own
        // code wins.
        QTest::newRow("product code before another product's variant barcode") << "111"
                                                                               << "Coded";
        // A scan finds an inactive product by its code, though the lists leave it out; an inactive
        // variant's barcode finds nothing.
        QTest::newRow("inactive product found by its code") << "222"
                                                            << "Retired";
        QTest::newRow("active variant's barcode") << "333"
                                                  << "Shirt";
        QTest::newRow("active variant's code") << "V-1"
                                               << "Shirt";
        QTest::newRow("inactive variant not found") << "444"
                                                    << "";
        QTest::newRow("nothing matches") << "999"
                                         << "";
        // 33 is part of 333, which must not count as a match.
        QTest::newRow("exact, not contained") << "33"
                                              << "";
        QTest::newRow("empty code") << ""
                                    << "";
    }

    void findByCode() {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        Fixture f;
        f.product("Coded", {}, QString("111"));
        f.product("Retired", {}, QString("222"), false);
        // Stored with an empty code, so that scanning an empty text has a row it could wrongly
        // match.
        f.product("Blank code", {}, QString(""));
        const QString shirt = f.product("Shirt");
        f.variant(shirt, "Red", 0, true, QString("V-1"), QString("111"));
        f.variant(shirt, "Blue", 1, true, {}, QString("333"));
        f.variant(shirt, "Gone", 2, false, {}, QString("444"));
        const auto found = await(f.scanner.findProduct(code));
        // No result becomes a null string, which compares equal to the empty text in the table.
        QCOMPARE(found ? found->name : QString(), expected);
    }

    // Hidden shares sort order 2 with Medium but is inactive, and Elsewhere has the lowest order
    // of all but belongs to another product, so either would show up in the result if its filter
    // failed.
    void variantsInSortOrder() {
        Fixture f;
        const QString shirt = f.product("Shirt");
        const QString other = f.product("Other");
        f.variant(shirt, "Large", 3);
        f.variant(shirt, "Small", 1);
        f.variant(shirt, "Hidden", 2, false);
        f.variant(shirt, "Medium", 2);
        f.variant(other, "Elsewhere", 0);
        QStringList names;
        for (const ProductVariant& v : await(f.repository.getVariantsByProduct(shirt)))
            names << v.name;
        QCOMPARE(names, (QStringList{"Small", "Medium", "Large"}));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestProductLookup)
#include "tst_product_lookup.moc"
