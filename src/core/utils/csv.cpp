#include "core/utils/csv.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace csv {

namespace {

bool needsQuotes(const QString& value) {
    for (const QChar c : value) {
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    }
    return false;
}

// What makes a spreadsheet read a cell as a formula: = + - @ first, or a tab
// or a line end it skips before them. The reader sees a CR as an LF, so both
// count.
bool startsAFormula(QChar c) {
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r' ||
           c == u'\n';
}

// Whether `text` is apostrophes (at least `apostrophes` of them) followed by
// a formula's start. The writer adds one apostrophe to such a text even when
// it has some already, and the reader takes one away, so "'=x" goes out as
// "''=x" and comes back as it was.
bool formulaAfterApostrophes(const QString& text, qsizetype apostrophes) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    return i >= apostrophes && i < text.size() && startsAFormula(text[i]);
}

QString fileErrorText(FileError::Kind kind, const QString& path, const QString& detail) {
    switch (kind) {
    case FileError::Kind::cannotOpen:
        return QStringLiteral("Cannot read %1: %2").arg(path, detail);
    case FileError::Kind::cannotWrite:
        return QStringLiteral("Cannot write %1: %2").arg(path, detail);
    case FileError::Kind::notUtf8:
        return QStringLiteral("%1 is not UTF-8 text: %2").arg(path, detail);
    }
    return detail;
}

} // namespace

QString field(const Field& value) {
    QString text = value.value;
    if (!value.isNumber && formulaAfterApostrophes(text, 0))
        text.prepend(u'\'');
    if (!needsQuotes(text))
        return text;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

QString record(const Fields& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        line += field(fields[i]);
    }
    return line;
}

Writer::Writer()
    : m_bytes(byteOrderMark) {}

void Writer::add(const Fields& fields) {
    if (m_records > 0)
        m_bytes += "\r\n";
    m_bytes += record(fields).toUtf8();
    ++m_records;
}

void Writer::add(const QStringList& texts) {
    add(Fields(texts.begin(), texts.end()));
}

QByteArray fileBytes(const QList<QStringList>& records) {
    Writer writer;
    for (const QStringList& fields : records)
        writer.add(fields);
    return writer.bytes();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(FileError::Kind::cannotWrite, path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(FileError::Kind::cannotWrite, path, file.errorString());
}

QList<Record> parse(QString text) {
    Parser parser;
    parser.feed(text);
    parser.finish();
    return parser.takeRecords();
}

std::optional<qsizetype> overlongColumn(const Record& record) {
    for (qsizetype i = 0; i < record.size(); ++i) {
        if (record[i].overlong)
            return i;
    }
    return std::nullopt;
}

// CR LF and a lone CR are taken as LF, before any other rule.
void Parser::feed(QStringView text) {
    for (QChar c : text) {
        if (std::exchange(m_afterCr, false) && c == u'\n')
            continue;
        if (c == u'\r') {
            c = u'\n';
            m_afterCr = true;
        }
        m_started = true;
        m_lineEnded = false;
        step(c);
    }
}

void Parser::step(QChar c) {
    if (m_quoteInQuotes) {
        m_quoteInQuotes = false;
        if (c == u'"') {
            add(u'"');
            return;
        }
        m_inQuotes = false; // the rest of the field, if any, is plain text
    } else if (m_inQuotes) {
        if (c == u'"')
            m_quoteInQuotes = true;
        else
            add(c);
        return;
    }
    if (m_atFieldStart && c == u'"') {
        m_cell.quoted = true;
        m_inQuotes = true;
        m_atFieldStart = false;
        return;
    }
    if (c == u',') {
        endCell();
        m_atFieldStart = true;
    } else if (c == u'\n') {
        endCell();
        m_records.append(std::exchange(m_record, {}));
        m_atFieldStart = true;
        m_lineEnded = true;
    } else {
        add(c);
        m_atFieldStart = false;
    }
}

void Parser::add(QChar c) {
    if (m_cell.text.size() < maxFieldChars)
        m_cell.text += c;
    else
        m_cell.overlong = true;
}

// Without the apostrophe the writer put before a text.
void Parser::endCell() {
    Cell done = std::exchange(m_cell, {});
    if (formulaAfterApostrophes(done.text, 1)) {
        done.text.remove(0, 1);
        done.guarded = true;
    }
    m_record.append(std::move(done));
}

// A final line end adds no record; a quote never closed runs to the end.
void Parser::finish() {
    m_quoteInQuotes = false;
    m_inQuotes = false;
    if (!m_started || m_lineEnded)
        return;
    endCell();
    m_records.append(std::exchange(m_record, {}));
    m_lineEnded = true;
}

FileError::FileError(Kind kind, const QString& path, const QString& detail)
    : std::runtime_error(fileErrorText(kind, path, detail).toStdString())
    , kind(kind)
    , path(path) {}

namespace {

// The text of bytes holding whole UTF-8 characters, a mark kept as a character.
QString decodeUtf8Piece(const QByteArray& bytes, const QString& path) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FileError(FileError::Kind::notUtf8, path, QStringLiteral("an invalid byte sequence"));
    return text;
}

} // namespace

QString decodeUtf8(const QByteArray& bytes, const QString& path) {
    // The decoder keeps the mark, so that only the first character is taken as one.
    QString text = decodeUtf8Piece(bytes, path);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QList<Record> read(const QByteArray& bytes, const QString& path) {
    return parse(decodeUtf8(bytes, path));
}

QList<Record> readFile(const QString& path) {
    FileReader reader(path);
    QList<Record> records;
    for (QList<Record> some; !(some = reader.next(4096)).isEmpty();)
        records.append(std::move(some));
    return records;
}

namespace {

constexpr qint64 pieceBytes = 64 * 1024;

// Where `bytes` can be cut between whole UTF-8 characters: before a lead byte
// whose character runs past the end, else at the end.
qsizetype wholeCharactersEnd(const QByteArray& bytes) {
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(4, size); ++back) {
        const auto byte = uchar(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

} // namespace

FileReader::FileReader(const QString& path)
    : m_file(path)
    , m_path(path) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Kind::cannotOpen, path, m_file.errorString());
}

bool FileReader::readPiece() {
    if (m_finished)
        return false;
    QByteArray bytes = m_carry + m_file.read(pieceBytes);
    if (m_file.error() != QFileDevice::NoError)
        throw FileError(FileError::Kind::cannotOpen, m_path, m_file.errorString());
    const bool atEnd = m_file.atEnd();
    // A character cut by the piece waits for the rest of it; at the end of
    // the file it is incomplete, and decoding it fails.
    const qsizetype whole = atEnd ? bytes.size() : wholeCharactersEnd(bytes);
    m_carry = bytes.mid(whole);
    bytes.truncate(whole);
    QString text = decodeUtf8Piece(bytes, m_path);
    if (std::exchange(m_atStart, false) && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    m_parser.feed(text);
    if (atEnd) {
        m_parser.finish();
        m_finished = true;
    }
    return true;
}

QList<Record> FileReader::next(qsizetype limit) {
    m_ready.append(m_parser.takeRecords());
    while (m_ready.size() < limit && readPiece())
        m_ready.append(m_parser.takeRecords());
    if (m_ready.size() <= limit)
        return std::exchange(m_ready, {});
    QList<Record> first = m_ready.first(limit);
    m_ready.remove(0, limit);
    return first;
}

qsizetype FileReader::countRest() {
    qsizetype count = std::exchange(m_ready, {}).size() + m_parser.takeRecords().size();
    while (readPiece())
        count += m_parser.takeRecords().size();
    return count;
}

} // namespace csv
