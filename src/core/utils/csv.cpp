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
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');

    QList<Record> records;
    if (text.isEmpty())
        return records;

    Record current;
    Cell cell;
    // A finished cell, without the apostrophe the writer put before a text.
    const auto finished = [](Cell done) {
        if (formulaAfterApostrophes(done.text, 1)) {
            done.text.remove(0, 1);
            done.guarded = true;
        }
        return done;
    };
    const qsizetype size = text.size();
    qsizetype i = 0;
    bool atFieldStart = true;
    bool inQuotes = false;
    while (i < size) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < size && text[i + 1] == u'"') {
                    cell.text += u'"';
                    i += 2;
                    continue;
                }
                inQuotes = false; // the rest of the field, if any, is plain text
            } else {
                cell.text += c;
            }
            ++i;
            continue;
        }
        if (atFieldStart && c == u'"') {
            cell.quoted = true;
            inQuotes = true;
            atFieldStart = false;
            ++i;
            continue;
        }
        if (c == u',') {
            current.append(finished(std::exchange(cell, {})));
            atFieldStart = true;
        } else if (c == u'\n') {
            current.append(finished(std::exchange(cell, {})));
            records.append(std::exchange(current, {}));
            atFieldStart = true;
            if (i + 1 == size)
                return records; // a final line end adds no record
        } else {
            cell.text += c;
            atFieldStart = false;
        }
        ++i;
    }
    current.append(finished(std::move(cell)));
    records.append(current);
    return records;
}

FileError::FileError(Kind kind, const QString& path, const QString& detail)
    : std::runtime_error(fileErrorText(kind, path, detail).toStdString())
    , kind(kind)
    , path(path) {}

QString decodeUtf8(const QByteArray& bytes, const QString& path) {
    // The decoder keeps the mark, so that only the first character is taken as one.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw FileError(FileError::Kind::notUtf8, path, QStringLiteral("an invalid byte sequence"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QList<Record> read(const QByteArray& bytes, const QString& path) {
    return parse(decodeUtf8(bytes, path));
}

QList<Record> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Kind::cannotOpen, path, file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(FileError::Kind::cannotOpen, path, file.errorString());
    return read(bytes, path);
}

} // namespace csv
