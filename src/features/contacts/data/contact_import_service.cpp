#include "features/contacts/data/contact_import_service.h"

#include "core/data/batched_writes.h"
#include "core/db/app_database.h"
#include "core/utils/csv.h"
#include "core/utils/log_categories.h"
#include "features/contacts/data/contact_csv.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <memory>
#include <variant>

namespace {

// A data row that cannot become a contact; its message is the row's error.
class ContactRowError : public std::runtime_error {
public:
    explicit ContactRowError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// The data rows of a file read, or why it could not be read.
struct ContactFileReading {
    QList<contact_csv::RowReading> rows;
    std::optional<csv::FileError> failure;
};

// Reads and maps the whole file away from the user interface's thread.
ContactFileReading readContactFile(const QString& path) {
    ContactFileReading reading;
    try {
        const QList<csv::Record> records = csv::readFile(path);
        reading.rows.reserve(std::max<qsizetype>(0, records.size() - 1));
        // The first row is the header, whatever it holds.
        for (qsizetype i = 1; i < records.size(); ++i)
            reading.rows.append(contact_csv::readRow(records[i]));
    } catch (const csv::FileError& error) {
        reading.failure.emplace(error);
    }
    return reading;
}

} // namespace

ContactImportService::ContactImportService(AppDatabase& db)
    : m_db(db) {}

QCoro::Task<ContactImportResult>
ContactImportService::importFromCsv(QString path, std::function<void(double)> onProgress,
                                    QPointer<QObject> progressReceiver) {
    // Made now, before the receiver may go while the file is read.
    const ProgressRelay progress(
        onProgress ? ProgressRelay::Listener([onProgress](qsizetype done, qsizetype total) {
            onProgress(double(done) / double(total));
        })
                   : ProgressRelay::Listener(),
        progressReceiver.data());
    auto reading = QtConcurrent::run(readContactFile, path);
    const ContactFileReading file = co_await std::move(reading);
    if (file.failure) {
        qCWarning(lcDb) << "contact import cannot read" << path << file.failure->what();
        throw *file.failure;
    }
    if (file.rows.isEmpty())
        co_return ContactImportResult{};

    // Shared with the worker, which records the failures in row order.
    auto rows = std::make_shared<const QList<contact_csv::RowReading>>(file.rows);
    auto errors = std::make_shared<QList<ContactImportError>>();
    batched_writes::Steps steps{
        .count = rows->size(),
        .writeRow =
            [rows](Session& session, qsizetype index) {
                const contact_csv::RowReading& row = rows->at(index);
                if (!row.contact)
                    throw ContactRowError(row.error);
                ContactRepository::create(session, *row.contact);
            },
        .onFailure =
            [errors](qsizetype index, const std::exception& error) {
                // Row 1 is the header.
                errors->append({.row = index + 2, .message = QString::fromUtf8(error.what())});
                return batched_writes::AfterFailure::goOn;
            },
        .progress = progress,
    };
    auto writing = batched_writes::writeInBatches(m_db, std::move(steps));
    const batched_writes::Outcome outcome = co_await std::move(writing);
    qCDebug(lcDb) << "contact import" << path << outcome.written << "created" << outcome.failed
                  << "failed";
    co_return ContactImportResult{
        .imported = outcome.written, .failed = outcome.failed, .errors = *errors};
}
