#pragma once

#include "core/utils/csv.h"

#include <QList>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <optional>
#include <utility>

// Where the CSV exports and import templates go, and how an import reads its
// file (csv.h has the files' rules).
namespace csv {

// The folder files are written into unless another is named: the user's
// documents folder (empty when the system has none).
QString documentsFolder();

// The path of `fileName` in `folder`, the folder made first when missing.
// Throws FileError(cannotWrite) naming the file when there is no folder or it
// cannot be made.
QString pathInFolder(const QString& folder, const QString& fileName);

// Reads the file at `path` and turns each data row (each record after the
// first, the header, whatever that holds) into a Row with
// `readRow(record, rowNumber)`, the header being row 1: both on a worker
// thread, so a large file never holds up the user interface. Throws the
// FileError of a file that cannot be read or is not UTF-8 text.
template <typename Row, typename ReadRow>
QCoro::Task<QList<Row>> readDataRows(QString path, ReadRow readRow) {
    struct Reading {
        QList<Row> rows;
        std::optional<FileError> failure;
    };
    // A worker's exception would not cross back whole: the failure travels
    // as a value.
    auto reading = QtConcurrent::run([path, readRow] {
        Reading read;
        try {
            const QList<Record> records = readFile(path);
            read.rows.reserve(std::max<qsizetype>(0, records.size() - 1));
            for (qsizetype index = 1; index < records.size(); ++index)
                read.rows.append(readRow(records[index], index + 1));
        } catch (const FileError& error) {
            read.failure.emplace(error);
        }
        return read;
    });
    Reading read = co_await std::move(reading);
    if (read.failure)
        throw FileError(*read.failure);
    co_return std::move(read.rows);
}

} // namespace csv
