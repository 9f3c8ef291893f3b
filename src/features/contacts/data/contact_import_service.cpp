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
    // Made now, before the receiver may go while the file is read.
    const ProgressRelay progress(
        onProgress ? ProgressRelay::Listener([onProgress](qsizetype done, qsizetype total) {
            onProgress(double(done) / double(total));
        })
                   : ProgressRelay::Listener(),
        progressReceiver.data());
    // The file is read and mapped away from the user interface's thread.
    QList<contact_csv::RowReading> read;
    try {
        read = co_await csv::readDataRows<contact_csv::RowReading>(
            path,
            [](const csv::Record& record, qsizetype) { return contact_csv::readRow(record); });
    } catch (const csv::FileError& error) {
        qCWarning(lcDb) << "contact import cannot read" << path << error.what();
        throw;
    }
    if (read.isEmpty())
        co_return ContactImportResult{};

    // Shared with the worker, which records the failures in row order.
    auto rows = std::make_shared<const QList<contact_csv::RowReading>>(std::move(read));
    auto errors = std::make_shared<QList<ContactImportError>>();
    batched_writes::Steps steps{
        .count = rows->size(),
        .writeRow =
            [rows](Session& session, qsizetype index) {
                const contact_csv::RowReading& row = rows->at(index);
                if (!row.contact)
                    throw ContactRowError(row.error);
                if (row.contact->phone && phoneIsStored(session, *row.contact->phone))
                    throw ContactRowError(phoneExists);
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
