/*
 * Checks contacts going out to CSV files and coming back in, down to the exact bytes, row numbers
 * and error texts. A fixture gives each test its own database and documents folder, an exporter
 * with a fixed clock and an importer on the same database. Export tests add contacts and read the
 * file; import tests write a file and compare the stored contacts, the listed errors and the
 * queued creations. Round trips empty the contacts table between the two, since phones already
 * stored would be refused.
 */
#include "core/sync/sync_queue_dao.h"
#include "core/utils/csv.h"
#include "features/contacts/data/contact_csv.h"
#include "features/contacts/data/contact_export_service.h"
#include "features/contacts/data/contact_import_service.h"
#include "features/contacts/data/contact_repository.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Exports and the template start with this UTF-8 byte order mark, while most of the import files
// written here go without it.
const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
const QByteArray exportHeaderLine = "Name,Phone,Email,Address,Is Customer (1/0),Is Supplier (1/0),"
                                    "Is Employee (1/0),Tax Number,Balance";
// The export's columns without the balance. An exported file still imports, because cells past the
// eighth are ignored.
const QByteArray importHeaderLine = "Name,Phone,Email,Address,Is Customer (1/0),"
                                    "Is Supplier (1/0),Is Employee (1/0),Tax Number";

// A file that cannot be opened gives a marker text, so the failed comparison says what happened.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// The order of the members matters: the database opens the path of the temporary file, and the
// queue, exporter and importer refer to the database. They are destroyed in reverse, so nothing
// outlives what it uses.
struct Fixture {
    TempDatabaseFile file;
    QTemporaryDir documents;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ContactExportService exporter{db, documents.path()};
    ContactImportService importer{db};

    Fixture() {
        // Export files are named after the clock's milliseconds. A fixed time makes the name known
        // in advance and lets two exports meet in one file.
        exporter.clock().setSource([] { return QDateTime::fromMSecsSinceEpoch(1700000000123); });
    }

    void add(const QList<ContactInput>& contacts) {
        // All contacts go in within one transaction and through the repository's own create, so
        // each also queues its creation, which the queue counts below rely on.
        await(db.transaction([contacts](Session& s) {
            for (const ContactInput& c : contacts)
                ContactRepository::create(s, c);
        }));
    }
    QString write(const QByteArray& bytes, const QString& name = "import.csv") {
        const QString path = documents.filePath(name);
        // The file is closed when this object goes out of scope on return, so its bytes are
        // written out before the importer opens the path.
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }
    // Each contact in the order written: name|phone|email|address|tax|kinds
    // (C, S, E or "-"), texts none as "~".
    QStringList stored() {
        QStringList rows;
        // Keeps a missing text apart from an empty one: the first shows as "~", the second as
        // nothing between two bars.
        const auto text = [](const std::optional<QString>& v) { return v.value_or("~"); };
        // With rowid ascending, the contacts come in the order they were inserted, so a test can
        // compare them with the rows of its file.
        for (const Contact& c : await(db.select(db.contacts(), {.orderBy = "rowid ASC"})))
            rows << QStringList{c.name,
                                text(c.phone),
                                text(c.email),
                                text(c.address),
                                text(c.taxNumber),
                                QString(c.isCustomer ? "C" : "-") + (c.isSupplier ? "S" : "-") +
                                    (c.isEmployee ? "E" : "-")}
                        .join('|');
        return rows;
    }
    // Counts whatever the status of the row, and leaves out other entities and other operations.
    qint64 queuedCreations() {
        qint64 n = 0;
        for (const SyncQueueData& row : await(queue.getAll()))
            n += row.entityType == "contact" && row.operation == "create" ? 1 : 0;
        return n;
    }
};

// Row numbers count the header as row 1, so the first contact of a file is row 2 and its error
// reads "2: ...".
QStringList errorLines(const ContactImportResult& result) {
    QStringList lines;
    for (const ContactImportError& e : result.errors)
        lines << QStringLiteral("%1: %2").arg(e.row).arg(e.message);
    return lines;
}

} // namespace

class TestContactCsv : public QObject {
    Q_OBJECT

private slots:
    // Sorted by name (byte order), quoted only where a comma, a quote or a
    // line end needs it, empty cells for texts a contact lacks, the balance
    // always with a point, CR LF between rows and none after the last.
    void exportWritesTheExactBytes() {
        Fixture f;
        f.add({{.name = "Smith, John",
                .phone = QString("0501234567"),
                .email = QString("john@shop.test"),
                .address = QString("King Road\nRiyadh"),
                .taxNumber = QString("0300123"),
                .isCustomer = true,
                .isSupplier = true,
                .balance = 1500},
               {.name = "Ann"},
               {.name = "أحمد", .isEmployee = true},
               {.name = "Bob \"The Builder\"",
                .isCustomer = true,
                .isSupplier = true,
                .isEmployee = true,
                .balance = 12.75},
               {.name = "Zed",
                .address = QString("Unit 4\r5"),
                .isCustomer = true,
                .balance = -250}});
        const ContactExportResult result = await(f.exporter.exportToCsv());
        QCOMPARE(result.count, 5);
        QCOMPARE(result.filePath, f.documents.filePath("contacts_export_1700000000123.csv"));
        // In byte order the Arabic name comes last, as its first UTF-8 byte is above all of ASCII.
        // A whole balance still gets a decimal, 1500 becoming 1500.0, and a lone CR inside an
        // address is enough to need quotes. The last row is added without a line end.
        const QByteArray expected = bom + exportHeaderLine + "\r\n" +
                                    "Ann,,,,0,0,0,,0.0\r\n"
                                    "\"Bob \"\"The Builder\"\"\",,,,1,1,1,,12.75\r\n"
                                    "\"Smith, John\",0501234567,john@shop.test,\"King Road\n"
                                    "Riyadh\",1,1,0,0300123,1500.0\r\n"
                                    "Zed,,,\"Unit 4\r5\",1,0,0,,-250.0\r\n" +
                                    QString("أحمد,,,,0,0,1,,0.0").toUtf8();
        QCOMPARE(contentOf(result.filePath), expected);
    }

    void templateIsTheEightColumnHeader() {
        Fixture f;
        const QString path = f.exporter.generateTemplate();
        QCOMPARE(path, f.documents.filePath("contacts_import_template.csv"));
        QCOMPARE(contentOf(path), bom + importHeaderLine);
        // Written again over the last one.
        QFile(path).open(QIODevice::Append);
        QCOMPARE(contentOf(f.exporter.generateTemplate()), bom + importHeaderLine);
    }

    void noContactsWritesNothing() {
        Fixture f;
        QVERIFY_THROWS_EXCEPTION(NoContactsError, await(f.exporter.exportToCsv()));
        // The check above has already shown that the export throws; this run looks at the text,
        // which is part of what callers can see.
        try {
            await(f.exporter.exportToCsv());
        } catch (const std::exception& e) {
            QCOMPARE(QString(e.what()), "no_contacts");
        }
        // Not even a file with just the header is left behind.
        QCOMPARE(QDir(f.documents.path()).entryList(QDir::Files), QStringList{});
    }

    void exportIntoAMissingFolderFails() {
        Fixture f;
        f.add({{.name = "Ann"}});
        // A plain file stands where the folder's parent should be, so "blocker/sub" cannot be
        // opened and could not be created either.
        QFile blocker(f.documents.filePath("blocker"));
        blocker.open(QIODevice::WriteOnly);
        f.exporter.setFolder(f.documents.filePath("blocker/sub"));
        QVERIFY_THROWS_EXCEPTION(csv::FileError, await(f.exporter.exportToCsv()));
        f.exporter.setFolder({});
        // The template is written directly, without a result to await, and reports an unusable
        // folder with the same error. Here the folder is empty text.
        QVERIFY_THROWS_EXCEPTION(csv::FileError, f.exporter.generateTemplate());
    }

    void twoExportsInOneMillisecondShareTheFile() {
        Fixture f;
        f.add({{.name = "Ann"}});
        const QString first = await(f.exporter.exportToCsv()).filePath;
        f.add({{.name = "Bob"}});
        const ContactExportResult second = await(f.exporter.exportToCsv());
        // The second export replaces the first file instead of adding to it or picking another
        // name, so the file holds both contacts once.
        QCOMPARE(second.filePath, first);
        QCOMPARE(second.count, 2);
        QVERIFY(contentOf(first).endsWith("\r\nBob,,,,0,0,0,,0.0"));
        QCOMPARE(QDir(f.documents.path()).entryList(QDir::Files).size(), 1);
    }

    // Pages follow each other by name then id: contacts of one name across a
    // page's end are each written once, and progress grows to 1.
    void exportPagesKeepEveryContactOnce() {
        Fixture f;
        // Two full pages and a short third one. If a page held 100, there would be 207 contacts.
        const int total = int(ContactExportService::pageSize) * 2 + 7;
        QList<ContactInput> contacts;
        // Every third contact is called "Same" and the others N00001, N00002, N00004 and so on.
        // The N names sort first, so with pages of 100 the 69 equal names take places 139 to 207,
        // across the end of page two. Paging by name alone would lose or repeat some of them
        // there.
        for (int i = 0; i < total; ++i)
            contacts.append(
                {.name = i % 3 == 0 ? QString("Same") : QString("N%1").arg(i, 5, 10, QChar('0'))});
        f.add(contacts);
        QList<double> reports;
        const ContactExportResult result =
            await(f.exporter.exportToCsv([&](double p) { reports.append(p); }));
        QCOMPARE(result.count, total);
        const QList<csv::Record> records = csv::readFile(result.filePath);
        // One record more than the contacts, for the header, which the loop below skips by
        // starting at 1.
        QCOMPARE(records.size(), total + 1);
        QStringList names;
        for (qsizetype i = 1; i < records.size(); ++i)
            names << records[i][0].text;
        QStringList expected;
        for (const ContactInput& c : contacts)
            expected << c.name;
        // The names are plain ASCII, so sorting the strings gives the same order as the export's
        // byte order. A contact lost or written twice would change the list.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(names, expected);
        // One report for each page, the short one included.
        QCOMPARE(reports.size(), 3);
        QVERIFY(reports[0] > 0 && reports[0] < reports[1]);
        QCOMPARE(reports.back(), 1.0);
    }

    // The application's own export imports as it was written, phones and tax
    // numbers with their leading zeros; a contact of no kind comes back a
    // customer and every balance is 0.
    void exportReadsBackThroughTheImport() {
        Fixture f;
        f.add({{.name = "Smith, John",
                .phone = QString("0501234567"),
                .email = QString("john@shop.test"),
                .address = QString("King Road\nRiyadh"),
                .taxNumber = QString("000123"),
                .isSupplier = true,
                .balance = 1500},
               {.name = "Ann"},
               {.name = "Bob \"B\"", .phone = QString("0044"), .isEmployee = true}});
        const QString path = await(f.exporter.exportToCsv()).filePath;
        // Empties the table, so the phones are free again and the comparison below sees just the
        // imported contacts.
        await(f.db.run([](Session& s) { s.remove(Contact::table(), "1 = 1"); }));
        const ContactImportResult result = await(f.importer.importFromCsv(path));
        QCOMPARE(result.imported, 3);
        QCOMPARE(result.failed, 0);
        // Ann went out with three zeros and comes back as C--, because a contact has to be of some
        // kind and customer is the fallback.
        QCOMPARE(f.stored(), (QStringList{"Ann|~|~|~|~|C--", "Bob \"B\"|0044|~|~|~|--E",
                                          "Smith, John|0501234567|john@shop.test|King "
                                          "Road\nRiyadh|000123|-S-"}));
        // The exported 1500.0 sits in the ninth column, which the import does not read.
        for (const Contact& c : await(f.db.select(f.db.contacts())))
            QCOMPARE(c.balance, 0.0);
    }

    // Names, phones, addresses and tax numbers a spreadsheet would run go out
    // after an apostrophe (the kinds and the balance, numbers, as they are)
    // and come back through the import as they were.
    void exportGuardsFormulasAndImportTakesThemBack() {
        Fixture f;
        f.add({{.name = "=HYPERLINK(\"http://x.test\",\"Pay\")",
                .phone = QString("+966500000001"),
                .email = QString("@shop.test"),
                .address = QString("-Back door"),
                .taxNumber = QString("'=1"),
                .isSupplier = true,
                .balance = -250}});
        const QString path = await(f.exporter.exportToCsv()).filePath;
        QCOMPARE(contentOf(path),
                 bom + exportHeaderLine +
                     "\r\n\"'=HYPERLINK(\"\"http://x.test\"\",\"\"Pay\"\")\",'+966500000001,"
                     "'@shop.test,'-Back door,0,1,0,''=1,-250.0");
        // Taken before the table is emptied, to compare with what the import stores.
        const QStringList before = f.stored();
        await(f.db.run([](Session& s) { s.remove(Contact::table(), "1 = 1"); }));
        const ContactImportResult result = await(f.importer.importFromCsv(path));
        QCOMPARE(errorLines(result), QStringList{});
        QCOMPARE(f.stored(), before);
    }

    // A phone is unique: importing the export again adds only the contacts
    // without one, and a row whose phone is taken stores nothing.
    void importRefusesPhonesAlreadyStored() {
        Fixture f;
        f.add({{.name = "Ann", .phone = QString("0501"), .isCustomer = true},
               {.name = "Bob", .isCustomer = true},
               {.name = "Cy", .phone = QString("+9665"), .isCustomer = true}});
        const QString path = await(f.exporter.exportToCsv()).filePath;
        const ContactImportResult result = await(f.importer.importFromCsv(path));
        // The file lists Ann, Bob and Cy as rows 2, 3 and 4. Cy's phone is written there as
        // '+9665, so the apostrophe has to come off before the phone is compared with the stored
        // ones.
        QCOMPARE(errorLines(result), (QStringList{"2: phone_exists", "4: phone_exists"}));
        QCOMPARE(result.imported, 1);
        QCOMPARE(f.stored(), (QStringList{"Ann|0501|~|~|~|C--", "Bob|~|~|~|~|C--",
                                          "Cy|+9665|~|~|~|C--", "Bob|~|~|~|~|C--"}));
        // Three creations from the setup and one for the second Bob; the two refused rows queue
        // none.
        QCOMPARE(f.queuedCreations(), 4);
    }

    void importsRowsOfAFile_data() {
        QTest::addColumn<QByteArray>("rows"); // after the header line
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("header only") << QByteArray() << QStringList{} << QStringList{};
        // Ann is row 2 and Cy row 6. Bob has seven cells because the last comma is missing, and a
        // name of spaces or an empty quoted one counts as no name. The rows around a failed one
        // are still imported.
        QTest::newRow("short and blank-named rows fail on their own")
            << QByteArray(
                   "Ann,1,,,1,0,0,\nBob,,,,1,0,0\n   ,,,,1,0,0,\n\"\",,,,1,0,0,\nCy,,,,0,0,1,")
            << QStringList{"Ann|1|~|~|~|C--", "Cy|~|~|~|~|--E"}
            << QStringList{"3: Row has 7 columns, expected 8", "4: Name is required",
                           "5: Name is required"};
        // The empty line takes number 3 and fails on its column count, whereas the line end after
        // Bob closes the last row and does not start another.
        QTest::newRow("an empty line between rows is a row of one column")
            << QByteArray("Ann,,,,1,0,0,\n\nBob,,,,1,0,0,\n")
            << QStringList{"Ann|~|~|~|~|C--", "Bob|~|~|~|~|C--"}
            << QStringList{"3: Row has 1 columns, expected 8"};
        QTest::newRow("cells past the eighth are ignored")
            << QByteArray("Ann,,,,1,0,0,T1,99.5,extra") << QStringList{"Ann|~|~|~|T1|C--"}
            << QStringList{};
        // Trimming applies to quoted cells too, but only at the ends: the line break inside the
        // address stays. The tax number is never read as a number, so 007 keeps its zeros.
        QTest::newRow("texts are trimmed and kept as written")
            << QByteArray(" Ann , 050 ,\"a@b.c\",\" Line 1\nLine 2 \",1,0,0,\"007\"")
            << QStringList{"Ann|050|a@b.c|Line 1\nLine 2|007|C--"} << QStringList{};
        // An unquoted cell is true when it is the number 1 in some notation, or yes or true in
        // either case. A quoted one is compared as text, so "1.0" is false there while "1" and "
        // yes " are true. None and Twos end up with no kind and become customers.
        QTest::newRow("kinds")
            << QByteArray(
                   "None,,,,0,0,0,\nSupplier,,,,0,1,0,\nAll,,,,yes,TRUE,1,\n"
                   "Twos,,,,2,no,0,\nReals,,,,1.0,1e0,0x1,\nQuoted,,,,\"1.0\",\" yes \",\"1\",")
            << QStringList{"None|~|~|~|~|C--", "Supplier|~|~|~|~|-S-", "All|~|~|~|~|CSE",
                           "Twos|~|~|~|~|C--", "Reals|~|~|~|~|CSE",    "Quoted|~|~|~|~|-SE"}
            << QStringList{};
        // Phones are trimmed before they are compared, so " 050 " and the quoted "050" both clash
        // with Ann's. The whole text has to match, which lets 0500 through, and a phone of spaces
        // is stored as none and clashes with nothing.
        QTest::newRow("a phone an earlier row took fails, blank phones never")
            << QByteArray("Ann,050,,,1,0,0,\nBob, 050 ,,,1,0,0,\nCy,\"050\",,,1,0,0,\n"
                          "Dee,0500,,,1,0,0,\nEd,,,,1,0,0,\nFay,  ,,,1,0,0,")
            << QStringList{"Ann|050|~|~|~|C--", "Dee|0500|~|~|~|C--", "Ed|~|~|~|~|C--",
                           "Fay|~|~|~|~|C--"}
            << QStringList{"3: phone_exists", "4: phone_exists"};
        // CR LF and a lone CR each end one row, also when mixed in one file, and the CR at the end
        // adds no empty row.
        QTest::newRow("CR line ends")
            << QByteArray("Ann,,,,1,0,0,\r\nBob,,,,0,1,0,\rCy,,,,0,0,1,\r")
            << QStringList{"Ann|~|~|~|~|C--", "Bob|~|~|~|~|-S-", "Cy|~|~|~|~|--E"} << QStringList{};
    }
    void importsRowsOfAFile() {
        QFETCH(QByteArray, rows);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, errors);
        Fixture f;
        // Without rows the header has no line end after it, which makes it a file of a single
        // record.
        const QByteArray text = importHeaderLine + (rows.isEmpty() ? "" : "\n" + rows);
        const ContactImportResult result = await(f.importer.importFromCsv(f.write(text)));
        QCOMPARE(f.stored(), stored);
        QCOMPARE(errorLines(result), errors);
        QCOMPARE(result.imported, stored.size());
        QCOMPARE(result.failed, errors.size());
        // Each contact with its queued creation, the failed rows with none.
        QCOMPARE(f.queuedCreations(), stored.size());
    }

    // A file of zero bytes, without even a header, is an import of nothing and not an error.
    void emptyFileImportsNothing() {
        Fixture f;
        const ContactImportResult result = await(f.importer.importFromCsv(f.write({})));
        QCOMPARE(result.imported, 0);
        QCOMPARE(result.failed, 0);
        QVERIFY(result.errors.isEmpty());
    }

    void progressFollowsEveryDataRow() {
        Fixture f;
        QList<double> reports;
        QObject receiver;
        const QString path =
            f.write(importHeaderLine + "\nA,,,,1,0,0,\nB,,,\n,,,,1,0,0,\nD,,,,1,0,0,");
        const ContactImportResult result = await(f.importer.importFromCsv(
            path, [&](double p) { reports.append(p); }, &receiver));
        // Four data rows give steps of a quarter, and the rows that fail, B for its columns and
        // the third for its name, move the progress on as well. Reports may arrive after the
        // import has been awaited, hence the retrying comparison.
        QTRY_COMPARE(reports, (QList<double>{0.25, 0.5, 0.75, 1.0}));
        QCOMPARE(result.imported, 2);
    }

    // A file that is not UTF-8 or cannot be read fails before any row.
    void unreadableFilesCreateNothing_data() {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
        // The byte E9 followed by a comma is not valid UTF-8. Ann's row before it is in order, yet
        // must not be stored either, so the text has to be checked before the first contact is
        // written.
        QTest::newRow("latin-1") << importHeaderLine + "\nAnn,,,,1,0,0,\nJos\xE9,,,,1,0,0,";
        // The length is given because the data contains zero bytes, where a plain C string would
        // end.
        QTest::newRow("spreadsheet")
            << QByteArray("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00\xff\xfe", 16);
        QTest::newRow("missing") << QByteArray();
    }
    void unreadableFilesCreateNothing() {
        QFETCH(QByteArray, bytes);
        Fixture f;
        const QString path =
            bytes.isEmpty() ? f.documents.filePath("gone.csv") : f.write(bytes, "bad.csv");
        QVERIFY_THROWS_EXCEPTION(csv::FileError, await(f.importer.importFromCsv(path)));
        QCOMPARE(f.stored(), QStringList{});
        QCOMPARE(f.queuedCreations(), 0);
    }

    // Rows beyond one batch keep their own numbers and outcomes.
    void importAcrossBatchesNumbersRowsInOrder() {
        Fixture f;
        QByteArray text = importHeaderLine;
        QStringList expectedErrors;
        // Every row with i % 97 == 5 has no name: 5, 102, 199 and so on up to 684, eight in all,
        // which leaves 692 to import.
        const int rows = 700;
        for (int i = 0; i < rows; ++i) {
            if (i % 97 == 5) {
                text += "\n,,,,1,0,0,";
                // The index starts at 0 and the header is row 1, so index 5 is row 7 of the file.
                // Numbers that started again with each batch would fail here.
                expectedErrors << QStringLiteral("%1: Name is required").arg(i + 2);
            } else {
                text += "\nC" + QByteArray::number(i) + ",,,,1,0,0,";
            }
        }
        const ContactImportResult result = await(f.importer.importFromCsv(f.write(text)));
        QCOMPARE(errorLines(result), expectedErrors);
        QCOMPARE(result.imported, rows - expectedErrors.size());
        QCOMPARE(f.queuedCreations(), result.imported);
    }

    // Rows over several reads of the file: the first failures are listed in
    // row order and all counted, and a field over the bound fails its row.
    void largeFileListsTheFirstFailuresAndCountsAll() {
        Fixture f;
        QByteArray text = importHeaderLine;
        QStringList listed;
        int failed = 0;
        // Two full reads and 300 rows more, so row numbers and the count of failures have to carry
        // over from one read to the next.
        const int rows = int(ContactImportService::rowsPerRead) * 2 + 300;
        for (int i = 0; i < rows; ++i) {
            QString error;
            // 300 % 60 is 0, so this row is not one of the nameless ones and fails for its length
            // alone.
            if (i == 300) {
                // The address is one character over the bound, the smallest length that must fail.
                text += "\nLong,,," + QByteArray(csv::maxFieldChars + 1, 'a') + ",1,0,0,";
                error = QStringLiteral("Longer than %1 characters").arg(csv::maxFieldChars);
            } else if (i % 60 == 5) {
                text += "\n,,,,1,0,0,";
                error = QStringLiteral("Name is required");
            } else {
                text += "\nC" + QByteArray::number(i) + ",,,,1,0,0,";
            }
            if (error.isEmpty())
                continue;
            ++failed;
            // Mirrors the importer's limit: failures past it are still counted but no longer
            // listed.
            if (listed.size() < ContactImportService::keptErrors)
                listed << QStringLiteral("%1: %2").arg(i + 2).arg(error);
        }
        const ContactImportResult result = await(f.importer.importFromCsv(f.write(text)));
        // Makes sure the file has more failures than are kept; with fewer, the test would say
        // nothing about the limit.
        QVERIFY(failed > ContactImportService::keptErrors);
        QCOMPARE(result.failed, failed);
        QCOMPARE(errorLines(result), listed);
        QCOMPARE(result.imported, rows - failed);
        QCOMPARE(f.queuedCreations(), result.imported);
    }

    void truthOfCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("truth");
        QTest::newRow("1") << "1" << false << true;
        QTest::newRow("01") << "01" << false << true;
        QTest::newRow("1.0") << "1.0" << false << true;
        QTest::newRow("+1") << "+1" << false << true;
        // 10e-1 is 10 times 0.1, which is 1: the value decides, not the way it is written.
        QTest::newRow("10e-1") << "10e-1" << false << true;
        QTest::newRow("0x01") << "0x01" << false << true;
        // Quotes make the cell a text, and as a text 1.0 is not the accepted 1.
        QTest::newRow("quoted 1.0") << "1.0" << true << false;
        QTest::newRow("quoted 1") << "1" << true << true;
        QTest::newRow("0") << "0" << false << false;
        QTest::newRow("2") << "2" << false << false;
        // The value does not fit in 64 bits. If the upper digits were dropped, a 1 would remain
        // and the cell would wrongly count as true.
        QTest::newRow("huge hex") << "0x1000000000000000000001" << false << false;
        // Spaces around the word and its case do not matter, but the word must be whole: the y
        // further down is false.
        QTest::newRow("Yes") << " Yes " << false << true;
        QTest::newRow("TRUE") << "TRUE" << true << true;
        QTest::newRow("no") << "no" << false << false;
        QTest::newRow("y") << "y" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void truthOfCells() {
        QFETCH(QString, text);
        QFETCH(bool, quoted);
        QFETCH(bool, truth);
        QCOMPARE(contact_csv::truthOf({.text = text, .quoted = quoted}), truth);
    }
};

// Q_OBJECT is used in a source file here, so the moc file has to be included after the class for
// its meta-object code to be built.
LUMORA_TEST_GUILESS_MAIN(TestContactCsv)
#include "tst_contact_csv.moc"
