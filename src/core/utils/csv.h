#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <utility>

// The comma-separated files the application writes and reads (the product and
// contact exports, their import templates and imports).
//
// Written: UTF-8 after the byte-order mark EF BB BF; fields separated by
// commas; a field is enclosed in double quotes, its inner quotes doubled, only
// when it holds a comma, a double quote, a CR or an LF; records separated by
// CR LF, with no line end after the last one. A text field that a spreadsheet
// would run as a formula (one starting with = + - @, a tab or a line end) is
// written after an apostrophe, which a spreadsheet shows as text; numbers are
// written as they are.
//
// Read: strict UTF-8 (a file that is not fails before any record); a leading
// byte-order mark is dropped; CR LF and lone CR become LF before parsing, inside
// quotes too; malformed quoting never fails; the writer's apostrophe is
// dropped again. Each cell keeps its raw text and whether it was quoted, so
// each import applies its own rule to numbers.
namespace csv {

// The UTF-8 byte-order mark that starts every file the application writes.
inline const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// ---- writing ---------------------------------------------------------------

// A field to write: a text (a name, a code, a phone, an address: whatever a
// person typed), never to be run by a spreadsheet, or a number the
// application formatted, written as it is.
struct Field {
    Field(QString text) // NOLINT: most fields are texts
        : value(std::move(text)) {}
    static Field number(QString written) {
        Field field(std::move(written));
        field.isNumber = true;
        return field;
    }

    QString value;
    bool isNumber = false;
};
using Fields = QList<Field>;

// One field as written: a text that starts with = + - @, a tab, a CR or an LF,
// after any apostrophes, gets one apostrophe before it; then the field is
// bare, or quoted with its inner quotes doubled when it holds a comma, a
// double quote, a CR or an LF.
QString field(const Field& value);
// One record's fields, joined by commas.
QString record(const Fields& fields);

// Builds a file's bytes record by record: the byte-order mark, then the
// records separated by CR LF, no line end after the last.
class Writer {
public:
    Writer();
    // A record of texts (a header) or of texts and numbers.
    void add(const QStringList& texts);
    void add(const Fields& fields);
    qsizetype records() const { return m_records; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qsizetype m_records = 0;
};

// The bytes of a whole file of these records of texts (byte-order mark
// included).
QByteArray fileBytes(const QList<QStringList>& records);

// Writes `bytes` to `path` whole, replacing a file of that name only once all
// of it is on disk. Throws FileError when the file cannot be written.
void writeFile(const QString& path, const QByteArray& bytes);

// ---- reading ---------------------------------------------------------------

// The longest field the reader keeps, in characters. A longer one is cut
// there and marked, so that a file of one huge field is never held whole and
// an import refuses its row.
inline constexpr qsizetype maxFieldChars = 4096;

struct Cell {
    // As written, quotes removed and doubled ones undone, and the apostrophe
    // the writer puts before a text a spreadsheet would run dropped.
    QString text;
    bool quoted = false;  // whether the field began with a double quote
    bool guarded = false; // whether that apostrophe was dropped
    // Whether the field was longer than maxFieldChars (`text` holds its start).
    bool overlong = false;
    // Whether the file marks the cell as text, so that it never reads as a
    // number: quoted, or written after the apostrophe.
    bool markedAsText() const { return quoted || guarded; }
    bool operator==(const Cell&) const = default;
};
using Record = QList<Cell>;

// The records of a text. A line end right before the end of the text adds no
// record; an empty line between records is a record of one empty cell. Inside
// quotes a doubled quote stands for one and commas and line ends are text; a
// quote closing a field early leaves the rest of the field as text, and a quote
// never closed runs to the end of the text. A cell that is apostrophes then
// one of = + - @, a tab or an LF loses its first apostrophe (what field()
// added), so a text read back is the text written.
QList<Record> parse(QString text);

// The column of the first overlong cell of `record`, none when it has none.
std::optional<qsizetype> overlongColumn(const Record& record);

// parse() over text handed over a piece at a time: a record is ready once its
// line end has arrived, the last one at finish(). The pieces may split a
// record, a doubled quote or a CR LF anywhere.
class Parser {
public:
    void feed(QStringView text);
    // No more text comes.
    void finish();
    // The records ready so far, each handed over once.
    QList<Record> takeRecords() { return std::exchange(m_records, {}); }
    qsizetype readyRecords() const { return m_records.size(); }

private:
    void step(QChar c);
    void add(QChar c);
    void endCell();

    QList<Record> m_records;
    Record m_record;
    Cell m_cell;
    bool m_started = false;   // any text at all
    bool m_lineEnded = false; // the last character ended a record
    bool m_afterCr = false;   // an LF next belongs to the CR before it
    bool m_atFieldStart = true;
    bool m_inQuotes = false;
    bool m_quoteInQuotes = false; // a quote inside quotes: closing, or the first of two
};

// A file that cannot be read or is not UTF-8 text.
class FileError : public std::runtime_error {
public:
    enum class Kind { cannotOpen, cannotWrite, notUtf8 };
    FileError(Kind kind, const QString& path, const QString& detail);
    const Kind kind;
    const QString path;
};

// The text of UTF-8 bytes (a leading byte-order mark dropped); throws
// FileError(notUtf8) at the first invalid or incomplete sequence.
QString decodeUtf8(const QByteArray& bytes, const QString& path = {});
// parse(decodeUtf8(bytes)).
QList<Record> read(const QByteArray& bytes, const QString& path = {});
// The records of the file at `path`; throws FileError when it cannot be read
// or is not UTF-8 text.
QList<Record> readFile(const QString& path);

// The records of the file at `path` a few at a time, read from the disk a
// piece at a time: a file of any size takes the memory of one piece and the
// records asked for. The text rules are read()'s.
class FileReader {
public:
    // Throws FileError(cannotOpen) when the file cannot be opened.
    explicit FileReader(const QString& path);
    // At most `limit` further records; fewer only at the end of the file.
    // Throws FileError when the file cannot be read or is not UTF-8 text.
    QList<Record> next(qsizetype limit);
    // Skips the rest of the file, checking it, and gives how many records it held.
    qsizetype countRest();

private:
    // Feeds the parser the next piece; false once the whole file is parsed.
    bool readPiece();

    QFile m_file;
    QString m_path;
    Parser m_parser;
    QList<Record> m_ready; // parsed, not yet handed over
    QByteArray m_carry;    // the start of a character the piece cut
    bool m_atStart = true;
    bool m_finished = false;
};

} // namespace csv
