#pragma once

#include "core/utils/csv.h"

#include <QList>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <memory>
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

// The data rows of the file at `path` (each record after the first, the
// header, whatever that holds), turned into Rows with `readRow(record,
// rowNumber)`, the header being row 1, a batch at a time: reading and turning
// run on a worker thread, so a large file never holds up the user interface,
// and only the batch asked for is held, so a file of any size takes little
// memory. open() reads the whole file once first, so that a file that cannot
// be read or is not UTF-8 text fails before any row is used, and counts its
// data rows.
template <typename Row> class DataRows {
public:
    using ReadRow = std::function<Row(const Record&, qsizetype rowNumber)>;

    // Throws the FileError of a file that cannot be read or is not UTF-8 text.
    static QCoro::Task<std::shared_ptr<DataRows>> open(QString path, ReadRow readRow) {
        std::shared_ptr<DataRows> rows(new DataRows(std::move(readRow)));
        auto checking = onWorker([path, rows] {
            rows->m_count = std::max<qsizetype>(0, FileReader(path).countRest() - 1);
            rows->m_reader = std::make_unique<FileReader>(path);
            rows->m_reader->next(1); // the header
        });
        co_await std::move(checking);
        co_return rows;
    }

    qsizetype count() const { return m_count; }

    // The next data rows, at most `limit`; none once every row was given.
    // Throws the FileError of a file that changed meanwhile.
    QCoro::Task<QList<Row>> next(qsizetype limit) {
        auto rows = std::make_shared<QList<Row>>();
        auto reading = onWorker([this, limit, rows] {
            const QList<Record> records = m_reader->next(limit);
            rows->reserve(records.size());
            for (const Record& record : records)
                rows->append(m_readRow(record, ++m_rowNumber));
        });
        co_await std::move(reading);
        co_return std::move(*rows);
    }

private:
    explicit DataRows(ReadRow readRow)
        : m_readRow(std::move(readRow)) {}

    // Runs `work` on a worker thread. A worker's exception would not cross
    // back whole: the failure travels as a value.
    template <typename Work> static QCoro::Task<void> onWorker(Work work) {
        auto running = QtConcurrent::run([work]() -> std::optional<FileError> {
            try {
                work();
            } catch (const FileError& error) {
                return error;
            }
            return std::nullopt;
        });
        const std::optional<FileError> failure = co_await std::move(running);
        if (failure)
            throw FileError(*failure);
    }

    ReadRow m_readRow;
    std::unique_ptr<FileReader> m_reader;
    qsizetype m_count = 0;
    qsizetype m_rowNumber = 1; // the header's
};

} // namespace csv
