/*
 * Checks CSV reading and writing against exact expectations and against each other. Reading takes
 * bytes through a UTF-8 check and a parser to records of cells, which spelled() flattens to one
 * string for comparison. Writing turns fields into bytes, adding quotes and a formula guard where
 * needed; fileBytes puts a byte-order mark in front and CR LF between records. The round-trip
 * tests feed written bytes back to the reader and allow for line ends inside cells, which come
 * back as LF.
 */
#include "core/utils/csv.h"
#include "support/test_main.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Records in a form a table can spell: cells joined by "|", a quoted cell in
// braces, records joined by " / ", line ends inside a cell as "\n"; no record
// at all is "(none)".
QString spelled(const QList<csv::Record>& records) {
    // Zero records need a spelling of their own: one record with one empty cell already spells as
    // an empty string, so joining alone would make an empty file and a lone line end look alike.
    if (records.isEmpty())
        return QStringLiteral("(none)");
    QStringList lines;
    for (const csv::Record& record : records) {
        QStringList cells;
        for (const csv::Cell& cell : record) {
            QString text = cell.text;
            text.replace(u'\n', QStringLiteral("\\n"));
            // The braces tell a quoted empty cell, `{}`, from a bare empty one, which spells as
            // nothing.
            cells << (cell.quoted ? u'{' + text + u'}' : text);
        }
        lines << cells.join(u'|');
    }
    return lines.join(QStringLiteral(" / "));
}

QByteArray withMark(const QByteArray& text) {
    return csv::byteOrderMark + text;
}

} // namespace

class TestCsv : public QObject {
    Q_OBJECT

private slots:
    void readsRecordsAndCells_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("records");
        QTest::newRow("empty file") << QByteArray() << "(none)";
        QTest::newRow("byte-order mark alone") << withMark("") << "(none)";
        QTest::newRow("mark dropped from the first cell") << withMark("Code,Name") << "Code|Name";
        // Only one mark at the very start is dropped; the second comes through as U+FEFF in the
        // first cell's text.
        QTest::newRow("a second mark is text")
            << withMark(withMark("Code,Name")) << QString(QChar(0xFEFF)) + "Code|Name";
        QTest::newRow("a mark after the first character is text")
            << withMark("a," + csv::byteOrderMark + "b") << "a|" + QString(QChar(0xFEFF)) + "b";
        // Nothing is trimmed or read as a number, so zeros and blanks survive, and the last comma
        // opens a fourth, empty cell.
        QTest::newRow("bare cells keep their text")
            << QByteArray("00123, 2.50 ,abc,") << "00123| 2.50 |abc|";
        QTest::newRow("quoted comma") << QByteArray("\"a,b\",c") << "{a,b}|c";
        QTest::newRow("doubled quotes") << QByteArray("\"say \"\"hi\"\"\",x") << "{say \"hi\"}|x";
        QTest::newRow("quoted empty cell") << QByteArray("\"\",x") << "{}|x";
        QTest::newRow("LF records") << QByteArray("a,b\nc,d") << "a|b / c|d";
        QTest::newRow("CR LF records") << QByteArray("a,b\r\nc,d") << "a|b / c|d";
        // Since a CR alone also ends a record, a CR does not tell by itself whether an LF still
        // belongs to the same line end.
        QTest::newRow("CR-only records") << QByteArray("a,b\rc,d\re") << "a|b / c|d / e";
        QTest::newRow("line end inside quotes becomes LF")
            << QByteArray("\"1 Main St\r\nFloor 2\rBack\",x") << "{1 Main St\\nFloor 2\\nBack}|x";
        QTest::newRow("final line end adds no record") << QByteArray("a\r\nb\r\n") << "a / b";
        QTest::newRow("empty line is a record of one empty cell")
            << QByteArray("a\n\nb") << "a /  / b";
        // The first LF ends `a`, the second ends an empty record, and nothing follows it: two
        // records, not three.
        QTest::newRow("two final line ends give one empty record") << QByteArray("a\n\n") << "a / ";
        QTest::newRow("a lone line end is one empty record") << QByteArray("\n") << "";
        QTest::newRow("quote inside a bare cell is text") << QByteArray("a\"b,c") << "a\"b|c";
        // After the closing quote the cell goes on as bare text up to the comma: `cd` is appended
        // to `ab`, and the cell still counts as quoted.
        QTest::newRow("text after a closing quote stays") << QByteArray("\"ab\"cd,e") << "{abcd}|e";
        QTest::newRow("stray quote after a closing quote")
            << QByteArray("\"ab\" \"c\",d") << "{ab \"c\"}|d";
        // With no closing quote the comma and the LF are both cell text, so the second line joins
        // the open cell and no error is raised.
        QTest::newRow("unclosed quote runs to the end")
            << QByteArray("a,\"b,c\nd") << "a|{b,c\\nd}";
        QTest::newRow("Arabic text") << QByteArray("كود,\"اسم، عربي\"") << "كود|{اسم، عربي}";
    }
    void readsRecordsAndCells() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, records);
        QCOMPARE(spelled(csv::read(bytes)), records);
        // The same text handed to the parser in two pieces, cut anywhere.
        const QString text = csv::decodeUtf8(bytes);
        // Cuts run from 0 to the full size, so either piece can be empty, and in some rows a cut
        // parts a CR from its LF or the two halves of a doubled quote. The parser must therefore
        // carry its state from one feed() to the next. finish() comes before takeRecords() because
        // a last record without a line end is known to be over only when no more text can come.
        for (qsizetype cut = 0; cut <= text.size(); ++cut) {
            csv::Parser parser;
            parser.feed(QStringView(text).first(cut));
            parser.feed(QStringView(text).sliced(cut));
            parser.finish();
            QCOMPARE(spelled(parser.takeRecords()), records);
        }
    }

    // A file is read from the disk a piece at a time: pieces that cut a
    // character, a CR LF or a doubled quote change nothing, and a file that
    // is not UTF-8 at its very end still fails.
    void readsLargeFilesInPieces() {
        QTemporaryDir dir;
        const QString path = dir.filePath("large.csv");
        const QByteArray record = "\"say \"\"شاي\"\"\",€𝄞,x\r\n";
        // The record is 28 bytes long, so the shifts 0, 3, ... 27 push the repeated records along
        // and a piece boundary at a fixed offset meets ten different places in them. With shift 0
        // the first line is empty and still counts as a record.
        for (int shift = 0; shift < int(record.size()); shift += 3) {
            QByteArray bytes = csv::byteOrderMark + QByteArray(shift, 'a') + "\r\n";
            while (bytes.size() < 300 * 1024)
                bytes += record;
            csv::writeFile(path, bytes);
            QCOMPARE(spelled(csv::readFile(path)), spelled(csv::read(bytes)));
            // next(2) takes the line of `a`s and the first repeated record; countRest() goes on
            // from there, so the two together must give the whole-file count.
            csv::FileReader reader(path);
            QCOMPARE(reader.next(2).size(), 2);
            QCOMPARE(reader.countRest(), csv::read(bytes).size() - 2);

            // 0xD8 opens a two-byte sequence whose second byte never comes. As the last byte of
            // the file, it can be found wrong only once the end is reached, after everything
            // before it has decoded.
            csv::writeFile(path, bytes + "\xD8");
            QVERIFY_THROWS_EXCEPTION(csv::FileError, csv::readFile(path));
        }
    }

    // A field longer than the bound is cut there and marked; the records
    // after it read as usual.
    void cutsOverlongFields() {
        QTemporaryDir dir;
        const QString path = dir.filePath("long.csv");
        const QByteArray huge(3 * 1024 * 1024, 'n');
        // The huge field comes once in quotes and once bare, as both forms must be cut. The cell
        // `c` after the first and the record `e` after the second show that the parser still finds
        // the field's real end and drops what lies beyond the bound.
        csv::writeFile(path, "a,\"" + huge + "\",c\nd," + huge + "\ne");
        const QList<csv::Record> records = csv::readFile(path);
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0][1].text.size(), csv::maxFieldChars);
        QVERIFY(records[0][1].overlong);
        // The column is a zero-based index: 1 in both long records, and nullopt for a record with
        // no cut cell.
        QCOMPARE(csv::overlongColumn(records[0]), std::optional<qsizetype>(1));
        QCOMPARE(records[0][2].text, QStringLiteral("c"));
        QCOMPARE(csv::overlongColumn(records[1]), std::optional<qsizetype>(1));
        QCOMPARE(csv::overlongColumn(records[2]), std::nullopt);
        QCOMPARE(spelled({records[2]}), QStringLiteral("e"));
    }

    void refusesBytesThatAreNotUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        // 0xE9 is a whole letter in Latin-1, but in UTF-8 it opens a three-byte sequence, and here
        // the text ends right after it.
        QTest::newRow("Latin-1 letter") << QByteArray("Code,Name\r\n1,Caf\xE9");
        QTest::newRow("lone continuation byte") << QByteArray("a,\x80,b");
        QTest::newRow("sequence cut at the end") << QByteArray("a,b\xD8");
        // C0 AF spells a slash in two bytes where one is enough; UTF-8 allows only the shortest
        // form.
        QTest::newRow("overlong form") << QByteArray("a\xC0\xAF");
        // ED A0 80 would decode to U+D800, half of a UTF-16 surrogate pair, which UTF-8 may not
        // carry.
        QTest::newRow("encoded surrogate") << QByteArray("a\xED\xA0\x80");
    }
    void refusesBytesThatAreNotUtf8() {
        QFETCH(QByteArray, bytes);
        try {
            // The path names the source in the error, as the catch block checks; the content comes
            // from `bytes`.
            csv::read(bytes, QStringLiteral("/tmp/x.csv"));
            QFAIL("read a file that is not UTF-8");
        } catch (const csv::FileError& error) {
            QCOMPARE(error.kind, csv::FileError::Kind::notUtf8);
            QCOMPARE(error.path, QStringLiteral("/tmp/x.csv"));
        }
    }

    void writesFieldsQuotedOnlyWhenNeeded_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Tea 500g"
                               << "Tea 500g";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("leading zeros and blanks") << " 00123 "
                                                  << " 00123 ";
        QTest::newRow("comma") << "Nuts, salted"
                               << "\"Nuts, salted\"";
        // A quote inside the value is doubled and the whole field wrapped, so one quote in the
        // text becomes four in the output.
        QTest::newRow("quote") << "12\" pipe"
                               << "\"12\"\" pipe\"";
        QTest::newRow("CR") << "a\rb"
                            << "\"a\rb\"";
        QTest::newRow("LF") << "a\nb"
                            << "\"a\nb\"";
        // Only the comma separates cells, so a semicolon or a tab inside a text needs no quotes.
        QTest::newRow("semicolon and tab stay bare") << "a;b\tc"
                                                     << "a;b\tc";
    }
    void writesFieldsQuotedOnlyWhenNeeded() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(csv::field(value), written);
    }

    // A text a spreadsheet would run as a formula goes out after an
    // apostrophe and comes back as it was; numbers go out as they are.
    void guardsTextsASpreadsheetWouldRun_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("guarded");
        QTest::newRow("formula") << "=1+2" << false << "'=1+2" << true;
        // The guard goes on before the quoting, so the apostrophe lands inside the outer quotes,
        // and the reader has to undo the quotes first.
        QTest::newRow("link formula with commas and quotes")
            << "=HYPERLINK(\"http://x.test\",\"Open\")" << false
            << "\"'=HYPERLINK(\"\"http://x.test\"\",\"\"Open\"\")\"" << true;
        // A leading sign is guarded even when digits follow, because the value was passed as text;
        // the last two rows pass theirs as numbers and stay bare.
        QTest::newRow("plus") << "+966500000001" << false << "'+966500000001" << true;
        QTest::newRow("minus") << "-12" << false << "'-12" << true;
        QTest::newRow("at") << "@SUM(A1)" << false << "'@SUM(A1)" << true;
        QTest::newRow("tab") << "\t=1" << false << "'\t=1" << true;
        QTest::newRow("CR") << "\r=1" << false << "\"'\r=1\"" << true;
        QTest::newRow("LF") << "\nx" << false << "\"'\nx\"" << true;
        // The reader takes one apostrophe away before a formula sign, so without the extra one
        // this text would come back as `=1`.
        QTest::newRow("apostrophe before a formula gets one more")
            << "'=1" << false << "''=1" << true;
        QTest::newRow("apostrophes before a formula get one more")
            << "''-1" << false << "'''-1" << true;
        // No formula character follows the apostrophe, so the reader would leave it alone and the
        // writer must add nothing.
        QTest::newRow("apostrophe before text stays alone")
            << "'quoted'" << false << "'quoted'" << false;
        QTest::newRow("lone apostrophe") << "'" << false << "'" << false;
        QTest::newRow("formula sign later in the text") << "a=b-c" << false << "a=b-c" << false;
        QTest::newRow("blank before the sign") << " =1" << false << " =1" << false;
        QTest::newRow("negative number") << "-250.0" << true << "-250.0" << false;
        QTest::newRow("signed number") << "+1" << true << "+1" << false;
    }
    void guardsTextsASpreadsheetWouldRun() {
        QFETCH(QString, value);
        QFETCH(bool, number);
        QFETCH(QString, written);
        QFETCH(bool, guarded);
        const csv::Field field = number ? csv::Field::number(value) : csv::Field(value);
        QCOMPARE(csv::field(field), written);

        csv::Writer writer;
        // The second field shows that a guard or a quote ends with its own cell and does not
        // disturb the next.
        writer.add(csv::Fields{field, QStringLiteral("next")});
        const QList<csv::Record> read = csv::read(writer.bytes());
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].size(), 2);
        QString expected = value;
        expected.replace(u'\r', u'\n'); // the reader's line ends
        QCOMPARE(read[0][0].text, expected);
        QCOMPARE(read[0][0].guarded, guarded);
        // Either sign is enough to mark a cell as text: the guard or the quotes. A bare `-250.0`
        // has neither.
        QCOMPARE(read[0][0].markedAsText(), guarded || read[0][0].quoted);
        QCOMPARE(read[0][1].text, QStringLiteral("next"));
    }

    // The reader drops only the one apostrophe the writer adds.
    void readsGuardedCells_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("records");
        QTest::newRow("guarded bare cells") << QByteArray("'=1,'-2,'+3,'@4") << "=1|-2|+3|@4";
        QTest::newRow("guarded quoted cell") << QByteArray("\"'=A1,B1\",x") << "{=A1,B1}|x";
        // One apostrophe goes from each cell, however many there are: two before `=1` leave one,
        // three before `-` leave two.
        QTest::newRow("one of several apostrophes") << QByteArray("''=1,'''-") << "'=1|''-";
        QTest::newRow("apostrophes before other text stay")
            << QByteArray("'abc,',''x,'1") << "'abc|'|''x|'1";
        QTest::newRow("apostrophe before a tab") << QByteArray("'\tx") << "\tx";
        // The CR LF turns into LF and the apostrophe before it still counts as a guard, so the
        // cell reads as LF and `x`.
        QTest::newRow("apostrophe before a line end in quotes")
            << QByteArray("\"'\r\nx\"") << "{\\nx}";
        QTest::newRow("last cell of the file") << QByteArray("a\n'=b") << "a / =b";
    }
    void readsGuardedCells() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, records);
        QCOMPARE(spelled(csv::read(bytes)), records);
    }

    void writesTheFileBytesExactly() {
        // Even with no records the file holds the three bytes of the mark.
        QCOMPARE(csv::fileBytes({}), QByteArray("\xEF\xBB\xBF"));
        QCOMPARE(csv::fileBytes({{"Code", "Name (EN)"}}), QByteArray("\xEF\xBB\xBF"
                                                                     "Code,Name (EN)"));
        // CR LF stands between records and not after the last one. The empty first cell of the
        // second record leaves nothing but its comma.
        QCOMPARE(csv::fileBytes({{"a", "b,c"}, {"", "\"q\""}, {"شاي"}}),
                 QByteArray("\xEF\xBB\xBF"
                            "a,\"b,c\"\r\n,\"\"\"q\"\"\"\r\n") +
                     QString("شاي").toUtf8());
    }

    // What the writer writes, the reader reads back as it was.
    void readsBackWhatItWrites() {
        const QList<QStringList> records{{"Code", "Name"},
                                         {"00123", "Nuts, \"salted\"\r\nand roasted"},
                                         {"", " padded "},
                                         {"٣٤", "\n"}};
        const QList<csv::Record> read = csv::read(csv::fileBytes(records));
        QCOMPARE(read.size(), records.size());
        for (qsizetype r = 0; r < records.size(); ++r) {
            QCOMPARE(read[r].size(), records[r].size());
            for (qsizetype c = 0; c < records[r].size(); ++c) {
                QString expected = records[r][c];
                // Only the CR LF inside the salted nuts cell changes on the way; blanks, leading
                // zeros, Arabic digits and the lone LF must return unchanged.
                expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                QCOMPARE(read[r][c].text, expected);
            }
        }
    }

    void writesAndReadsRealFiles() {
        QTemporaryDir dir;
        const QString path = dir.filePath("out.csv");
        csv::writeFile(path, csv::fileBytes({{"a", "b"}}));
        // The second content is shorter than the first, so bytes left over from the first write
        // would show up in readAll() below.
        csv::writeFile(path, csv::fileBytes({{"c"}})); // replaced whole
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                            "c"));
        QCOMPARE(spelled(csv::readFile(path)), QStringLiteral("c"));

        try {
            csv::readFile(dir.filePath("missing.csv"));
            QFAIL("read a missing file");
        } catch (const csv::FileError& error) {
            QCOMPARE(error.kind, csv::FileError::Kind::cannotOpen);
        }
        try {
            // Missing parent folders are not created; the write fails with cannotWrite.
            csv::writeFile(dir.filePath("no/such/folder/out.csv"), "x");
            QFAIL("wrote into a missing folder");
        } catch (const csv::FileError& error) {
            QCOMPARE(error.kind, csv::FileError::Kind::cannotWrite);
        }
    }
};

LUMORA_TEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
