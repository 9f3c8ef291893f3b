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

QString field(const QString& value) {
    if (!needsQuotes(value))
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString record(const QStringList& fields) {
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

void Writer::add(const QStringList& fields) {
    if (m_records > 0)
        m_bytes += "\r\n";
    m_bytes += record(fields).toUtf8();
    ++m_records;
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
            current.append(std::exchange(cell, {}));
            atFieldStart = true;
        } else if (c == u'\n') {
            current.append(std::exchange(cell, {}));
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
    current.append(cell);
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
