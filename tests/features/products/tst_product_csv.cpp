/*
 * Runs product export and import against a real database file and checks the results byte by byte
 * and row by row. Each test builds its own CsvFixture, seeds the catalogue through helpers or SQL,
 * runs a service under await, and then looks at four traces: the files in the documents folder,
 * the stored products and catalogue names, the sync queue, and the progress reports. The
 * round-trip tests feed an exported file back into the same database, so copies stand beside their
 * originals and have to be told apart by id or by position. No state passes from one test to
 * another, so they can run alone or in any order.
 */
#include "core/sync/sync_queue_dao.h"
#include "core/utils/csv.h"
#include "features/products/data/product_csv_export.h"
#include "features/products/data/product_csv_import.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>

using namespace catalogue_records;

namespace {

// Twelve columns, without a line end. The template is compared with exactly this text after the
// mark, so a line end added here would break that test as well as the row numbers expected
// elsewhere.
const QByteArray csvHeader = "Code,Name (EN),Name (AR),Selling Price,Purchase Price,Quantity,"
                             "Tax%,Discount,Discount Type,Category,Brand,Unit";
// The UTF-8 byte order mark. Exports and the template are expected to start with it, while the
// import is tested both with it and without it.
const QByteArray mark = "\xEF\xBB\xBF";

// A database, the two services and a documents folder, all temporary.
struct CsvFixture {
    // The order of these members matters: db opens the path that file gives, and exporter takes
    // the path of documents, so both must be built first. Destruction runs backwards, so the
    // services go before the database and the database before its file.
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    QTemporaryDir documents;
    ProductImportService importer{db};
    ProductExportService exporter{db, documents.path()};

    // Puts the bytes down unchanged, replacing a file of the same name. It returns a value, so the
    // QVERIFY macros cannot be used here, and a failed or short write ends the run through qFatal.
    // The file is closed when out leaves scope, before the caller can use the path.
    QString writeFile(const QByteArray& bytes, const QString& name = QStringLiteral("in.csv")) {
        const QString path = documents.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write the fixture file");
        return path;
    }
    // Waits for the whole import and reports no progress. An exception from the import comes out
    // of await, so a test expecting one has to catch it.
    ImportResult import(const QByteArray& bytes) {
        return await(importer.importFromCsv(writeFile(bytes)));
    }
    // Sorted by rowid, which follows insertion here, so that tests can address products by
    // position. Inactive products are included.
    QList<Product> products() {
        return await(db.select(db.products(), {.orderBy = QStringLiteral("rowid")}));
    }
    // The table name is pasted into the SQL because a table name cannot be a bound parameter, so
    // pass only literals. Inactive rows are listed too, in the order they were stored.
    QStringList names(const QString& table) {
        QStringList list;
        for (const ResultRow& row : await(db.run([table](Session& s) {
                 return s.customSelect(
                     QStringLiteral("SELECT name FROM %1 ORDER BY rowid").arg(table));
             })))
            list << row.text("name");
        return list;
    }
    // The entity types in the order they were queued, which shows whether a new category or unit
    // is queued ahead of the product that refers to it.
    QStringList queued() {
        QStringList list;
        for (const auto& row :
             await(db.select(db.syncQueue(), {.orderBy = QStringLiteral("id ASC")})))
            list << row.entityType;
        return list;
    }
    // Matches only the names of exports, so input files and the template in the same folder do not
    // count.
    QStringList exportFiles() {
        return QDir(documents.path()).entryList({"products_export_*.csv"}, QDir::Files);
    }
};

// A file that cannot be opened gives a text of its own, so it can't pass for an empty file in a
// comparison. It is read without text mode, which keeps "\r\n" visible to byte comparisons.
QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// "row field message" entries joined by "; ".
QString spelled(const QList<ImportError>& errors) {
    QStringList entries;
    // Field and message are filled in by one arg call, so a percent sign inside the field, as in
    // "Tax%", or inside the message is never taken for a place marker. An empty list gives an
    // empty string, which is how tests assert that there are no errors.
    for (const ImportError& error : errors)
        entries << QStringLiteral("%1 %2 %3").arg(error.row).arg(error.field, error.message);
    return entries.join(QStringLiteral("; "));
}

// A data row: the name and selling price, the rest as given (defaults: empty).
QByteArray row(const QByteArray& cells) {
    // The line break goes in front because csvHeader has none at its end, so a file built from
    // header and rows ends without a line break. The cells are taken as they are: the caller
    // writes all 11 commas of a full row.
    return "\r\n" + cells;
}

} // namespace

// Qt Test calls the private slots one by one. A slot ending in _data fills the table for the slot
// of the same name, which then runs once for each row of it.
class TestProductCsv : public QObject {
    Q_OBJECT

private slots:
    // Pins the format down. The rows come out as Apple, Chips, Water although they were made in
    // another order, and the inactive product is left out. An inactive category gives an empty
    // cell, as does an absent code. Cells with a comma or quotes are quoted, with inner quotes
    // doubled, and whole figures keep one decimal, as in 10.0.
    void exportIsByteExact() {
        CsvFixture f;
        const QString drinks = category(f.db, "Drinks");
        const QString gone = category(f.db, "Old", {}, {}, false);
        const QString acme = brand(f.db, "Acme");
        const QString box = unit(f.db, "Box");
        product(f.db, {.name = "Water, sparkling",
                       .sellingPrice = 10,
                       .code = "00123",
                       .categoryId = drinks,
                       .quantity = 2.5});
        product(
            f.db,
            {.name = "Chips \"XL\"", .sellingPrice = 2.5, .nameAr = "شيبس", .categoryId = gone});
        product(f.db, {.name = "Hidden", .active = false});
        const QString tea = product(f.db, {.name = "Apple tea", .sellingPrice = 0.1});
        // Gives one product values in the brand, unit, purchase price, tax and discount columns,
        // so that a swap of two columns would show in the bytes.
        await(f.db.run([&](Session& s) {
            s.customUpdate("UPDATE products SET brand_id = ?, unit_id = ?, purchase_price = 0.05, "
                           "tax = 15, discount = 12.5, discount_type = 'percent' WHERE id = ?",
                           {acme, box, tea}, {"products"});
        }));

        QList<std::pair<qsizetype, qsizetype>> progress;
        QObject receiver;
        const ExportResult result = await(f.exporter.exportToCsv(
            [&](qsizetype done, qsizetype total) {
                progress.append({done, total});
            },
            &receiver));
        QCOMPARE(result.count, 3);
        QVERIFY(result.filePath.startsWith(f.documents.path() + "/products_export_"));
        QVERIFY(result.filePath.endsWith(".csv"));
        QCOMPARE(fileContent(result.filePath),
                 mark + csvHeader + "\r\n,Apple tea,,0.1,0.05,0.0,15.0,12.5,percent,,Acme,Box" +
                     "\r\n,\"Chips \"\"XL\"\"\",شيبس,2.5,0.0,0.0,0.0,0.0,flat,,," +
                     "\r\n00123,\"Water, sparkling\",,10.0,0.0,2.5,0.0,0.0,flat,Drinks,,");
        // The report addressed to receiver may arrive after the result, so QTRY_COMPARE runs the
        // event loop until it is there. Three products make a single report, 3 of 3.
        QTRY_COMPARE(progress.size(), 1);
        QCOMPARE(progress.last(), std::make_pair(qsizetype(3), qsizetype(3)));
    }

    // Codes, names and the catalogue's names a spreadsheet would run go out
    // after an apostrophe, the figures as they are, and the import takes them
    // back as they were.
    void exportGuardsFormulasAndImportTakesThemBack() {
        // The four texts start with "=", "-", "@" and "+", one for each guarded column used here.
        // The name also holds a comma and quotes, so its apostrophe has to end up inside the
        // quoted cell.
        CsvFixture f;
        const QString promo = category(f.db, "+Promo");
        const QString id = product(f.db, {.name = "=HYPERLINK(\"http://x.test\",\"Buy\")",
                                          .sellingPrice = 2.5,
                                          .code = "-001",
                                          .nameAr = "@عرض",
                                          .categoryId = promo});
        const ExportResult exported = await(f.exporter.exportToCsv());
        QCOMPARE(fileContent(exported.filePath),
                 mark + csvHeader +
                     "\r\n'-001,\"'=HYPERLINK(\"\"http://x.test\"\",\"\"Buy\"\")\",'@عرض,2.5,0.0,"
                     "0.0,0.0,0.0,flat,'+Promo,,");

        const ImportResult result = f.import(fileContent(exported.filePath));
        QCOMPARE(spelled(result.errors), QString());
        QCOMPARE(result.imported, 1);
        const QList<Product> stored = f.products();
        QCOMPARE(stored.size(), 2);
        // Both products have the same content, so only the id tells the imported copy from the
        // original.
        const Product& copy = stored[0].id == id ? stored[1] : stored[0];
        QCOMPARE(copy.code, std::optional<QString>("-001"));
        QCOMPARE(copy.name, QString("=HYPERLINK(\"http://x.test\",\"Buy\")"));
        QCOMPARE(copy.nameAr, std::optional<QString>("@عرض"));
        // The apostrophe must be gone before the category is looked up. Otherwise "'+Promo" would
        // match nothing and a second category would be made.
        QCOMPARE(copy.categoryId, std::optional(promo));
        QCOMPARE(f.names("categories"), QStringList{"+Promo"});
    }

    // Covers an empty table first and then a table with only an inactive product. Both must throw,
    // and neither may leave an export file behind.
    void noActiveProductWritesNothing() {
        CsvFixture f;
        QVERIFY_THROWS_EXCEPTION(NoProductsToExport, await(f.exporter.exportToCsv()));
        product(f.db, {.name = "Deleted", .active = false});
        try {
            await(f.exporter.exportToCsv());
            QFAIL("exported inactive products");
        } catch (const NoProductsToExport& error) {
            QCOMPARE(QString(error.what()), QString("no_products"));
        }
        QVERIFY(f.exportFiles().isEmpty());
    }

    void templateIsTheHeaderAloneAndIsReplaced() {
        CsvFixture f;
        const QString first = f.exporter.generateTemplate();
        QCOMPARE(first, f.documents.path() + "/products_import_template.csv");
        QCOMPARE(fileContent(first), mark + csvHeader);
        // The second call must overwrite: same path, and still a single file in the folder.
        QCOMPARE(f.exporter.generateTemplate(), first);
        QCOMPARE(QDir(f.documents.path()).entryList(QDir::Files),
                 QStringList{"products_import_template.csv"});
        QCOMPARE(fileContent(first), mark + csvHeader);

        // "a-file" is created as a plain file, so no folder can exist below it and the template
        // cannot be written. The failure is expected from generateTemplate, not from setting the
        // folder.
        f.exporter.setDocumentsFolder(f.documents.filePath("a-file/below"));
        f.writeFile("x", "a-file");
        QVERIFY_THROWS_EXCEPTION(csv::FileError, f.exporter.generateTemplate());
    }

    // Error rows are numbered as in the file, with the header as row 1, so the first data row is
    // 2.
    void importReportsRowsAndErrors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("imported");
        QTest::addColumn<QString>("errors");
        QTest::newRow("empty file") << QByteArray() << 0 << "";
        QTest::newRow("header alone") << mark + csvHeader << 0 << "";
        QTest::newRow("header and a line end") << mark + csvHeader + "\r\n" << 0 << "";
        // The first row is dropped without a look at its content, so only "Second" is stored.
        QTest::newRow("no header: the first row is skipped")
            << QByteArray("A,First,,1,,,,,,,,\nB,Second,,2,,,,,,,,") << 1 << "";
        // Too few fields refuse a row, while surplus ones are ignored: the row of 13 is the one
        // imported.
        QTest::newRow("11 and 13 fields")
            << csvHeader + row("A,Short,,1,,,,,,,") + row("B,Long,,1,,,,,,,,,extra") << 1
            << "2 - Row has 11 columns, expected 12";
        QTest::newRow("empty lines are short rows under their own numbers")
            << csvHeader + row("A,One,,1,,,,,,,,") + "\r\n" + row("B,Two,,1,,,,,,,,") + "\n\n"
            << 2 << "3 - Row has 1 columns, expected 12; 5 - Row has 1 columns, expected 12";
        // One row yields seven errors, so checking does not stop at the first. Its category "New"
        // must not be created either, which the empty queue confirms.
        QTest::newRow("every problem of a row, in column order")
            << csvHeader + row(",,,-1,-2,-3,-4,-5,fixed,New,,") << 0
            << "2 Name (EN) required; 2 Selling Price invalid_number; "
               "2 Purchase Price invalid_number; 2 Quantity invalid_number; "
               "2 Tax% invalid_number; 2 Discount invalid_number; "
               "2 Discount Type invalid_discount_type";
        // Rows 2 to 5. The last shows that an empty selling price is an error, while empty
        // purchase price, quantity and tax cells elsewhere in this table pass. A blank inside a
        // number, as in "1 000", is refused.
        QTest::newRow("numbers that do not read")
            << csvHeader + row("A,X,,abc,,,,,,,,") + row("B,Y,,1,abc,,,,,,,") +
                   row("C,Z,,1,,1 000,x,,,,,") + row("D,W,,,,,,,,,,")
            << 0
            << "2 Selling Price invalid_number; 3 Purchase Price invalid_number; "
               "4 Quantity invalid_number; 4 Tax% invalid_number; 5 Selling Price invalid_number";
        QTest::newRow("discount types in any case, with blanks")
            << csvHeader + row("A,X,,1,,,,1, FLAT ,,,") + row("B,Y,,1,,,,1,Percent,,,") +
                   row("C,Z,,1,,,,1,,,,")
            << 3 << "";
        // Reads as selling price 2.5, purchase price 1 and quantity 3: blanks around a number are
        // dropped, unlike blanks within it.
        QTest::newRow("numbers quoted, Arabic digits, blanks")
            << csvHeader + row("A,X,,\"2.5\",\" 1 \",\"٣\",,,,,,") << 1 << "";
    }
    void importReportsRowsAndErrors() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, imported);
        QFETCH(QString, errors);
        CsvFixture f;
        const ImportResult result = f.import(bytes);
        QCOMPARE(spelled(result.errors), errors);
        QCOMPARE(result.errorCount, int(result.errors.size()));
        QCOMPARE(result.imported, imported);
        QCOMPARE(f.products().size(), imported);
        // With no row imported, nothing may be queued for sync, not even a category named by a
        // refused row.
        if (imported == 0)
            QVERIFY(f.queued().isEmpty());
    }

    // Texts as written, numbers as read, money rounded, and the catalogue's
    // names matched without regard to case among the active rows.
    void importStoresWhatTheRowsSay() {
        CsvFixture f;
        // Inactive, so the "Snacks" row below must not be attached to it and makes a second
        // category of that name.
        category(f.db, "Snacks", {}, {}, false);
        const QString acme = brand(f.db, "ACME");
        const QString drinkId = category(f.db, "مشروبات");
        const ImportResult result = f.import(
            mark + csvHeader + row("00123,Tea,شاي,1.005,0.333,2.5,15,1.239,flat,Drinks,acme,Box") +
            row("\"00456\",\" Coffee \",,3,,,,12.5,percent,drinks,,box") +
            row(",Crisps,,1,,,,,,Snacks,,") + row("00123,Tea,,1,,,,,,مشروبات,,"));
        QCOMPARE(spelled(result.errors), QString());
        QCOMPARE(result.imported, 4);
        // The first two were seeded. "Drinks" comes from the first row and is reused by "drinks"
        // in the second, and the last "Snacks" comes from the third.
        QCOMPARE(f.names("categories"), (QStringList{"Snacks", "مشروبات", "Drinks", "Snacks"}));
        QCOMPARE(f.names("brands"), QStringList{"ACME"});
        QCOMPARE(f.names("units"), QStringList{"Box"});

        const QList<Product> stored = f.products();
        QCOMPARE(stored.size(), 4);
        const Product& tea = stored[0];
        QCOMPARE(tea.code, std::optional<QString>("00123"));
        QCOMPARE(tea.nameAr, std::optional<QString>("شاي"));
        // 1.005 has no exact double and is stored slightly below, so simply rounding value * 100
        // would give 1.00. The expected 1.01 requires rounding by the decimal figure.
        QCOMPARE(tea.sellingPrice, 1.01);
        QCOMPARE(tea.purchasePrice, 0.33);
        QCOMPARE(tea.quantity, 2.5);
        QCOMPARE(tea.tax, 15.0);
        QCOMPARE(tea.discount, 1.24);
        QCOMPARE(tea.brandId, std::optional(acme));
        QVERIFY(!tea.synced);
        const Product& coffee = stored[1];
        QCOMPARE(coffee.code, std::optional<QString>("00456"));
        // Blanks at the ends are dropped even when the cell is quoted.
        QCOMPARE(coffee.name, QString("Coffee"));
        QCOMPARE(coffee.nameAr, std::nullopt);
        QCOMPARE(coffee.discount, 12.5);
        QCOMPARE(coffee.discountType, QString("percent"));
        QCOMPARE(coffee.categoryId, tea.categoryId);
        QCOMPARE(coffee.unitId, tea.unitId);
        QCOMPARE(coffee.brandId, std::nullopt);
        QVERIFY(stored[2].categoryId != std::nullopt);
        QCOMPARE(stored[3].code, tea.code); // a second product, never an update
        QCOMPARE(stored[3].categoryId, std::optional(drinkId));
        // Row by row: category, unit, product; then product; then category, product; then product.
        // The brand is missing because "acme" matched the seeded one, and the seeded records
        // themselves are not queued.
        QCOMPARE(f.queued(), (QStringList{"category", "unit", "product", "product", "category",
                                          "product", "product"}));
    }

    // A row is stored whole or not at all: a product that cannot be made
    // takes its new category with it, and a later row makes that category.
    void aFailingRowLeavesNothing() {
        // 1e13 reads as a number, so the row passes the field checks and fails only when it is
        // stored. That is why the error carries "-" in place of a column name.
        CsvFixture f;
        const ImportResult result =
            f.import(csvHeader + row("A,Gold bar,,1e13,,,,,,Ghost,Nobel,Bar") +
                     row("B,Feather,,1,,,,,,ghost,,"));
        QCOMPARE(result.imported, 1);
        QCOMPARE(result.errors.size(), 1);
        QCOMPARE(result.errors[0].row, 2);
        QCOMPARE(result.errors[0].field, QString("-"));
        QVERIFY(!result.errors[0].message.isEmpty());
        // The lower-case spelling is the proof. Had "Ghost" survived the failed row, the next row
        // would have matched it without regard to case, and the list would show "Ghost".
        QCOMPARE(f.names("categories"), QStringList{"ghost"});
        QVERIFY(f.names("brands").isEmpty());
        QVERIFY(f.names("units").isEmpty());
        QCOMPARE(f.queued(), (QStringList{"category", "product"}));
    }

    // A category, brand or unit that cannot be made ends the import; the rows
    // before it stay, in its batch too, and none after it is written.
    void aFailingReferenceEndsTheImport() {
        CsvFixture f;
        // The trigger refuses just the brand named "Broken", so the import fails at one known row.
        // Its text is looked for in the exception below, which shows that the database's message
        // reaches the caller.
        await(f.db.run([](Session& s) {
            s.customStatement(
                "CREATE TRIGGER refuse_brand BEFORE INSERT ON brands "
                "WHEN NEW.name = 'Broken' BEGIN SELECT RAISE(ABORT, 'brand refused'); END");
        }));
        const QString path = f.writeFile(csvHeader + row("A,One,,1,,,,,,,,") +
                                         row("B,Two,,1,,,,,,,Broken,") + row("C,Three,,1,,,,,,,,"));
        try {
            await(f.importer.importFromCsv(path));
            QFAIL("the import went on");
        } catch (const std::exception& error) {
            QVERIFY(QString(error.what()).contains("brand refused"));
        }
        QCOMPARE(f.products().size(), 1);
        QCOMPARE(f.products()[0].name, QString("One"));
    }

    void unreadableFilesStoreNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<int>("kind");
        // Byte E9 opens a three-byte UTF-8 sequence, and the comma after it cannot continue one.
        QTest::newRow("Latin-1 text") << csvHeader + row("A,Caf\xE9,,1,,,,,,,,") << false
                                      << int(csv::FileError::Kind::notUtf8);
        // Byte FF never occurs in UTF-8. The good row ahead of it must not be stored either, so a
        // bad byte anywhere refuses the whole file.
        QTest::newRow("invalid byte in the last row")
            << csvHeader + row("A,One,,1,,,,,,,,") + row("B,T\xFFo,,1,,,,,,,,") << false
            << int(csv::FileError::Kind::notUtf8);
        QTest::newRow("missing file")
            << QByteArray() << true << int(csv::FileError::Kind::cannotOpen);
    }
    void unreadableFilesStoreNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, missing);
        QFETCH(int, kind);
        CsvFixture f;
        const QString path = missing ? f.documents.filePath("none.csv") : f.writeFile(bytes);
        int reports = 0;
        try {
            await(f.importer.importFromCsv(path, [&](double) { ++reports; }));
            QFAIL("imported an unreadable file");
        } catch (const csv::FileError& error) {
            QCOMPARE(int(error.kind), kind);
        }
        QVERIFY(f.products().isEmpty());
        QVERIFY(f.queued().isEmpty());
        // Not even the rows ahead of the bad byte may have been reported as progress.
        QCOMPARE(reports, 0);
    }

    // A file of many reads' worth of rows: every good row is stored, the
    // result keeps the first errors in file order and counts them all, a
    // field over the bound refuses its row, and progress runs to 1.
    void largeFileKeepsTheFirstErrorsAndCountsAll() {
        CsvFixture f;
        // Two full reads and a part of a third, so that row numbers, errors and progress must
        // carry over from one read to the next.
        const int rows = int(ProductImportService::rowsPerRead) * 2 + 100;
        const int longRow = 700; // the file's row, after some errors
        QByteArray bytes = csvHeader;
        int bad = 0;
        QStringList expected;
        for (int i = 0; i < rows; ++i) {
            // The loop counts from 0 and the header is row 1, so i = 0 is file row 2.
            const int fileRow = i + 2;
            if (fileRow == longRow) {
                // One character over the bound. Row 700 is i = 698, and 698 % 30 is 8, so it never
                // coincides with a short row. The file must stay longer than 700 rows if the
                // constants change.
                bytes += row("L," + QByteArray(csv::maxFieldChars + 1, 'n') + ",,1,,,,,,,,");
                ++bad;
                if (expected.size() < ProductImportService::keptErrors)
                    expected << QStringLiteral("%1 Name (EN) Longer than %2 characters")
                                    .arg(fileRow)
                                    .arg(csv::maxFieldChars);
            } else if (i % 30 == 3) {
                bytes += row("short");
                ++bad;
                if (expected.size() < ProductImportService::keptErrors)
                    expected << QStringLiteral("%1 - Row has 1 columns, expected 12").arg(fileRow);
            } else {
                bytes += row("C" + QByteArray::number(i) + ",Name,,1,,,,,,,,");
            }
        }
        QList<double> progress;
        const ImportResult result = await(
            f.importer.importFromCsv(f.writeFile(bytes), [&](double share) { progress << share; }));
        QCOMPARE(result.imported, rows - bad);
        QCOMPARE(f.products().size(), rows - bad);
        QCOMPARE(result.errorCount, bad);
        // Guards the test itself: with fewer bad rows, the limit on kept errors would not be
        // reached.
        QVERIFY(bad > ProductImportService::keptErrors);
        QCOMPARE(spelled(result.errors), expected.join("; "));
        // One report for each data row, refused ones included, and none for the header.
        QCOMPARE(progress.size(), rows);
        QCOMPARE(progress.last(), 1.0);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        const QList<Product> stored = f.products();
        // Shows that the overlong row was refused and not stored with its name cut short.
        QVERIFY(std::none_of(stored.begin(), stored.end(),
                             [](const Product& p) { return p.code == "L"; }));
    }

    // Our own export comes back as it went out (a second copy of each
    // product), over several batches, with progress after every row.
    void exportedFileImportsBackWithProgress() {
        CsvFixture f;
        const QString drinks = category(f.db, "Drinks");
        product(f.db, {.name = "Nuts, \"salted\"",
                       .sellingPrice = 2.5,
                       .code = "007",
                       .nameAr = "مكسرات",
                       .categoryId = drinks,
                       .quantity = 2.5});
        // Slightly more than one batch, so that the import has to start a second one. The product
        // above counts too, hence count - 1 in the loop.
        const int count = int(ProductImportService::batchSize) + 20;
        await(f.db.transaction([&](Session& s) {
            for (int i = 0; i < count - 1; ++i)
                s.insert(f.db.products(),
                         ProductsCompanion::insert(newId(), QString("P%1").arg(i), i));
        }));
        const ExportResult exported = await(f.exporter.exportToCsv());
        QCOMPARE(exported.count, count);

        QList<double> progress;
        QObject receiver;
        const ImportResult result = await(f.importer.importFromCsv(
            exported.filePath, [&](double share) { progress << share; }, &receiver));
        QCOMPARE(spelled(result.errors), QString());
        QCOMPARE(result.imported, count);
        // Reports go through receiver here, so the test waits for the last of them before looking
        // at their values.
        QTRY_COMPARE(progress.size(), count);
        QCOMPARE(progress.last(), 1.0);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));

        const QList<Product> stored = f.products();
        QCOMPARE(stored.size(), 2 * count);
        // The originals fill the first count places in rowid order, so a search from there can
        // only find the imported copy.
        const auto copy = std::find_if(stored.begin() + count, stored.end(),
                                       [](const Product& p) { return p.code == "007"; });
        QVERIFY(copy != stored.end());
        QCOMPARE(copy->name, QString("Nuts, \"salted\""));
        QCOMPARE(copy->nameAr, std::optional<QString>("مكسرات"));
        QCOMPARE(copy->quantity, 2.5);
        QCOMPARE(copy->sellingPrice, 2.5);
        QCOMPARE(copy->categoryId, std::optional(drinks));
        QCOMPARE(f.names("categories"), QStringList{"Drinks"});
    }
};

// The .moc include after this is needed because a class with Q_OBJECT is defined in this source
// and not in a header. Without it the class's meta-object code would be missing at link time.
LUMORA_TEST_MAIN(TestProductCsv)
#include "tst_product_csv.moc"
