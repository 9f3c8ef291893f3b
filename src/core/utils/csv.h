#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The comma-separated files the application writes and reads (the product and
// contact exports, their import templates and imports).
//
// Written: UTF-8 after the byte-order mark EF BB BF; fields separated by
// commas; a field is enclosed in double quotes, its inner quotes doubled, only
// when it holds a comma, a double quote, a CR or an LF; records separated by
// CR LF, with no line end after the last one.
//
// Read: strict UTF-8 (a file that is not fails before any record); a leading
// byte-order mark is dropped; CR LF and lone CR become LF before parsing, inside
// quotes too; malformed quoting never fails. Each cell keeps its raw text and
// whether it was quoted, so each import applies its own rule to numbers.
namespace csv {

// The UTF-8 byte-order mark that starts every file the application writes.
inline const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// ---- writing ---------------------------------------------------------------

// One field as written: bare, or quoted with its inner quotes doubled when it
// holds a comma, a double quote, a CR or an LF.
QString field(const QString& value);
// One record's fields, joined by commas.
QString record(const QStringList& fields);

// Builds a file's bytes record by record: the byte-order mark, then the
// records separated by CR LF, no line end after the last.
class Writer {
public:
    Writer();
    void add(const QStringList& fields);
    qsizetype records() const { return m_records; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    qsizetype m_records = 0;
};

// The bytes of a whole file of these records (byte-order mark included).
QByteArray fileBytes(const QList<QStringList>& records);

// Writes `bytes` to `path` whole, replacing a file of that name only once all
// of it is on disk. Throws FileError when the file cannot be written.
void writeFile(const QString& path, const QByteArray& bytes);

// ---- reading ---------------------------------------------------------------

struct Cell {
    QString text;        // as written, quotes removed and doubled ones undone
    bool quoted = false; // whether the field began with a double quote
    bool operator==(const Cell&) const = default;
};
using Record = QList<Cell>;

// The records of a text. A line end right before the end of the text adds no
// record; an empty line between records is a record of one empty cell. Inside
// quotes a doubled quote stands for one and commas and line ends are text; a
// quote closing a field early leaves the rest of the field as text, and a quote
// never closed runs to the end of the text.
QList<Record> parse(QString text);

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

} // namespace csv
