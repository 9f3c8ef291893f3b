#include "features/contacts/data/contact_import_service.h"

#include "core/data/batched_writes.h"
#include "core/db/app_database.h"
#include "core/utils/csv_files.h"
#include "core/utils/log_categories.h"
#include "features/contacts/data/contact_csv.h"

#include <memory>
#include <variant>

namespace {

// A data row that cannot become a contact; its message is the row's error.
class ContactRowError : public std::runtime_error {
public:
    explicit ContactRowError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// Whether a contact, stored before or by an earlier row, has this phone.
bool phoneIsStored(Session& session, const QString& phone) {
    return session.count(Contact::table(), QStringLiteral("phone = ?"), {phone}) > 0;
}

} // namespace

const QString ContactImportService::phoneExists = QStringLiteral("phone_exists");

ContactImportService::ContactImportService(AppDatabase& db)
    : m_db(db) {}

QCoro::Task<ContactImportResult>
ContactImportService::importFromCsv(QString path, std::function<void(double)> onProgress,
                                    QPointer<QObject> progressReceiver) {
    // The database outlives the service, which may go while the file is read.
    AppDatabase& db = m_db;
    // Made now, before the receiver may go while the file is read.
    const ProgressRelay progress(
        onProgress ? ProgressRelay::Listener([onProgress](qsizetype done, qsizetype total) {
            onProgress(double(done) / double(total));
        })
                   : ProgressRelay::Listener(),
        progressReceiver.data());
    // The file is read and mapped away from the user interface's thread, a
    // few batches at a time.
    std::shared_ptr<csv::DataRows<contact_csv::RowReading>> file;
    try {
        auto opening = csv::DataRows<contact_csv::RowReading>::open(
            path, [](const csv::Record& record, qsizetype) {
                if (csv::overlongColumn(record))
                    return contact_csv::RowReading{
                        std::nullopt,
                        QStringLiteral("Longer than %1 characters").arg(csv::maxFieldChars)};
                return contact_csv::readRow(record);
            });
        file = co_await std::move(opening);
    } catch (const csv::FileError& error) {
        qCWarning(lcDb) << "contact import cannot read" << path << error.what();
        throw;
    }
    if (file->count() == 0)
        co_return ContactImportResult{};

    // Shared with the worker, which records the failures in row order, the
    // first ones only.
    struct Run {
        QList<contact_csv::RowReading> rows;
        qsizetype firstRow = 0; // the file's row of rows[0]
        QList<ContactImportError> errors;
    };
    auto run = std::make_shared<Run>();
    ContactImportResult result;
    const qsizetype total = file->count();
    for (qsizetype done = 0; done < total;) {
        auto reading = file->next(rowsPerRead);
        run->rows = co_await std::move(reading);
        if (run->rows.isEmpty())
            break;
        run->firstRow = done + 2; // row 1 is the header
        batched_writes::Steps steps{
            .count = run->rows.size(),
            .writeRow =
                [run](Session& session, qsizetype index) {
                    const contact_csv::RowReading& row = run->rows.at(index);
                    if (!row.contact)
                        throw ContactRowError(row.error);
                    if (row.contact->phone && phoneIsStored(session, *row.contact->phone))
                        throw ContactRowError(phoneExists);
                    ContactRepository::create(session, *row.contact);
                },
            .onFailure =
                [run](qsizetype index, const std::exception& error) {
                    if (run->errors.size() < keptErrors)
                        run->errors.append({.row = run->firstRow + index,
                                            .message = QString::fromUtf8(error.what())});
                    return batched_writes::AfterFailure::goOn;
                },
            .progress =
                ProgressRelay(progress ? ProgressRelay::Listener(
                                             [progress, done, total](qsizetype written, qsizetype) {
                                                 progress.report(done + written, total);
                                             })
                                       : ProgressRelay::Listener(),
                              nullptr),
        };
        done += run->rows.size();
        auto writing = batched_writes::writeInBatches(db, std::move(steps));
        const batched_writes::Outcome outcome = co_await std::move(writing);
        result.imported += outcome.written;
        result.failed += outcome.failed;
    }
    result.errors = std::move(run->errors);
    qCDebug(lcDb) << "contact import" << path << result.imported << "created" << result.failed
                  << "failed";
    co_return result;
}
