#include "features/contacts/data/contact_export_service.h"

#include "core/db/app_database.h"
#include "core/utils/csv.h"
#include "core/utils/csv_files.h"
#include "core/utils/log_categories.h"
#include "features/contacts/data/contact_csv.h"

ContactExportService::ContactExportService(AppDatabase& db, QString folder)
    : m_db(db)
    , m_folder(std::move(folder)) {}

// Throws csv::FileError when there is no folder to write into.
QString ContactExportService::pathOf(const QString& fileName) const {
    return csv::pathInFolder(m_folder, fileName);
}

namespace {

// The contacts after `after` (a name and an id) by name then id, a page of them.
QList<Contact> contactPage(Session& s, const std::optional<std::pair<QString, QString>>& after,
                           qint64 size) {
    Query page{.orderBy = QStringLiteral("name ASC, id ASC"), .limit = size};
    if (after) {
        page.where = QStringLiteral("(name, id) > (?, ?)");
        page.args = {after->first, after->second};
    }
    return s.select(Contact::table(), page);
}

} // namespace

// The contacts are read a page at a time, by name and then id, each page
// starting after the last row of the one before, so the database worker is
// never held for the whole table and memory holds two pages of rows. The
// worker reads the next page while this thread writes the last one.
QCoro::Task<ContactExportResult>
ContactExportService::exportToCsv(std::function<void(double)> onProgress) {
    const QPointer<QObject> alive = m_lifetime.watch();
    auto counting = m_db.run([](Session& s) { return s.count(Contact::table()); });
    const qint64 total = co_await std::move(counting);
    if (!alive)
        throw OwnerGoneError();
    if (total == 0)
        throw NoContactsError();
    csv::Writer writer;
    writer.add(contact_csv::exportHeader());
    qint64 written = 0;
    auto reading = m_db.run([](Session& s) { return contactPage(s, std::nullopt, pageSize); });
    while (true) {
        const QList<Contact> contacts = co_await std::move(reading);
        if (!alive)
            throw OwnerGoneError();
        const bool last = contacts.size() < pageSize;
        if (!last)
            reading = m_db.run([after = std::pair{contacts.back().name, contacts.back().id}](
                                   Session& s) { return contactPage(s, after, pageSize); });
        for (const Contact& contact : contacts)
            writer.add(contact_csv::exportFields(contact));
        written += contacts.size();
        if (onProgress && !contacts.isEmpty())
            onProgress(std::min(1.0, double(written) / double(std::max(total, written))));
        if (last)
            break;
    }
    // Every contact was deleted while the export ran.
    if (written == 0)
        throw NoContactsError();
    const QString path =
        pathOf(QStringLiteral("contacts_export_%1.csv").arg(m_clock.now().toMSecsSinceEpoch()));
    csv::writeFile(path, writer.bytes());
    qCDebug(lcDb) << "contacts exported" << written << path;
    co_return ContactExportResult{.filePath = path, .count = written};
}

QString ContactExportService::generateTemplate() {
    const QString path = pathOf(QStringLiteral("contacts_import_template.csv"));
    csv::writeFile(path, csv::fileBytes({contact_csv::templateHeader()}));
    return path;
}
