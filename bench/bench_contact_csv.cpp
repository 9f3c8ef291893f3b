// The contact CSV export of 100,000 contacts and the import of a 100,000-row
// file (LUMORA_BENCH_CONTACTS sets another count), each against raw prepared
// SQLite statements doing the same work in the same run. The export's raw
// side reads the same columns in the same order in one statement and writes
// the same file through the same CSV writer; the service reads pages by name
// on the database worker. The import's raw side reads the file the same way
// (core/utils/csv.h, contact_csv.h), looks each phone up as the import does and
// inserts the same contact and queue rows (the same creation payload) in
// transactions of the same size with a savepoint per row, into a copy of the same empty database
// (same indexes, same search-index triggers). Times are wall-clock; peak_rss_kB is the peak
// resident size of the process during the runs, rss_growth_kB its growth over
// the resident size at a run's start.

#include "core/data/batched_writes.h"
#include "core/db/app_database.h"
#include "core/utils/csv.h"
#include "core/utils/ordered_json.h"
#include "core/utils/time_zone.h"
#include "features/contacts/data/contact_csv.h"
#include "features/contacts/data/contact_export_service.h"
#include "features/contacts/data/contact_import_service.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The count is read from the environment once and kept for the life of the process, so the
// generated databases, the file and the checks agree on it. An unset, non-numeric, zero or
// negative value falls back to 100,000.
int contactCount() {
    static const int count = [] {
        const int given = qEnvironmentVariableIntValue("LUMORA_BENCH_CONTACTS");
        return given > 0 ? given : 100'000;
    }();
    return count;
}

// A function-local static, created on first use and shared by both sides of each pair.
// QTemporaryDir deletes the folder and its contents when the static is destroyed at normal process
// exit.
QTemporaryDir& benchFolder() {
    static QTemporaryDir dir;
    return dir;
}

// A contact of the generated set: every fifth with an address holding a
// comma, every third with an e-mail, half with a tax number.
ContactInput generatedContact(int i) {
    static const char* names[] = {"Ali", "Sara", "Omar", "Lina", "Karim", "Huda", "Nour"};
    ContactInput c{.name = QStringLiteral("%1 %2").arg(QLatin1String(names[i % 7])).arg(i),
                   .phone = QStringLiteral("05%1").arg(i, 8, 10, QChar('0')),
                   .isCustomer = i % 2 == 0,
                   .isSupplier = i % 5 == 0,
                   .isEmployee = i % 50 == 0,
                   .balance = double(i % 1000) / 4};
    if (i % 3 == 0)
        c.email = QStringLiteral("c%1@shop.test").arg(i);
    if (i % 5 == 0)
        c.address = QStringLiteral("Street %1, Riyadh").arg(i % 300);
    if (i % 2 == 0)
        c.taxNumber = QStringLiteral("3%1").arg(i, 14, 10, QChar('0'));
    return c;
}

// An empty database file of the current schema, copied for each import run.
const QString& emptyDatabase() {
    static const QString path = [] {
        const QString p = benchFolder().filePath("empty.db");
        AppDatabase db(p);
        // Waiting for one query makes sure the database has been opened and used before its path
        // is returned. The AppDatabase is local to this initialiser and is destroyed before
        // freshDatabase copies the file.
        await(db.run([](Session& s) { return s.count(Contact::table()); }));
        return p;
    }();
    return path;
}

QString freshDatabase() {
    const QString path = benchFolder().filePath("import.db");
    // QFile::copy refuses to overwrite an existing file, so the previous run's copy has to go
    // first. Both import benchmarks close their database at the end of a round, before the next
    // call replaces it.
    QFile::remove(path);
    QFile::copy(emptyDatabase(), path);
    return path;
}

// The generated contacts, stored, for the exports.
const QString& filledDatabase() {
    static const QString path = [] {
        const QString p = benchFolder().filePath("contacts.db");
        AppDatabase db(p);
        // One transaction holds all the rows, which avoids a commit per contact during the set-up.
        await(db.transaction([](Session& s) {
            for (int i = 0; i < contactCount(); ++i) {
                auto c = ContactsCompanion::insert(
                    QUuid::createUuid().toString(QUuid::WithoutBraces), generatedContact(i).name);
                const ContactInput in = generatedContact(i);
                c.phone = in.phone;
                c.email = in.email;
                c.address = in.address;
                c.taxNumber = in.taxNumber;
                c.isCustomer = in.isCustomer;
                c.isSupplier = in.isSupplier;
                c.isEmployee = in.isEmployee;
                c.balance = in.balance;
                s.insert(Contact::table(), c);
            }
        }));
        return p;
    }();
    return path;
}

// The generated contacts as an export writes them (nine columns).
const QString& importFile() {
    static const QString path = [] {
        csv::Writer writer;
        writer.add(contact_csv::exportHeader());
        for (int i = 0; i < contactCount(); ++i) {
            const ContactInput c = generatedContact(i);
            // Flags and balance go in as number fields and the rest as text fields, the same split
            // the raw export makes. A missing optional value becomes an empty field.
            const auto flag = [](bool set) {
                return csv::Field::number(set ? QStringLiteral("1") : QStringLiteral("0"));
            };
            writer.add({c.name, c.phone.value_or(""), c.email.value_or(""), c.address.value_or(""),
                        flag(c.isCustomer), flag(c.isSupplier), flag(c.isEmployee),
                        c.taxNumber.value_or(""),
                        csv::Field::number(QString::fromLatin1(formatJsonReal(c.balance)))});
        }
        const QString p = benchFolder().filePath("contacts.csv");
        csv::writeFile(p, writer.bytes());
        return p;
    }();
    return path;
}

// Returns one figure of the process status in kB, or -1 when the file cannot be opened or has no
// such field. The line "VmHWM:   95000 kB" is cut after the colon and trimmed to "95000 kB", and
// its first word gives 95000.
qint64 residentKb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Writing 5 to clear_refs makes Linux set the peak resident size (VmHWM) back to the current one.
// Where the file cannot be opened nothing is reset, and VmHWM then still covers everything since
// the process started.
void resetPeakResident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Peak and growth of the resident size over the runs of one benchmark.
struct MemoryWatch {
    qint64 peak = 0;
    qint64 growth = 0;
    qint64 start = 0;
    void begin() {
        // The reset comes before the starting size is read, so an earlier run's higher peak is not
        // counted as growth of this one.
        resetPeakResident();
        start = residentKb("VmRSS");
    }
    void end() {
        const qint64 runPeak = residentKb("VmHWM");
        peak = std::max(peak, runPeak);
        growth = std::max(growth, runPeak - start);
    }
    void report(benchmark::State& state) const {
        state.counters["peak_rss_kB"] = double(peak);
        state.counters["rss_growth_kB"] = double(growth);
    }
};

// A statement that does not compile ends the process through qFatal, so callers need no check of
// their own.
void prepare(sqlite3* db, sqlite3_stmt** st, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, st, nullptr) != SQLITE_OK)
        qFatal("%s: %s", sql, sqlite3_errmsg(db));
}

// Runs a statement whose result is not needed. The reset afterwards makes it ready to run again
// and to take new values, since SQLite refuses to bind to a statement that is still in progress.
// It does not clear the old bindings.
void step(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("step failed: %d", rc);
    sqlite3_reset(st);
}

// ---- export -------------------------------------------------------------

void BM_ContactExport_Service(benchmark::State& state) {
    AppDatabase db(filledDatabase());
    ContactExportService exporter(db, benchFolder().filePath("exports"));
    MemoryWatch memory;
    for (auto _ : state) {
        // The memory readings lie inside the timed part here and in the raw export alike, so they
        // weigh on both sides of the pair.
        memory.begin();
        // The export runs on the database worker while this thread waits for it, so the round
        // lasts until the result is back.
        const ContactExportResult result = await(exporter.exportToCsv());
        memory.end();
        if (result.count != contactCount())
            state.SkipWithError("not every contact was written");
    }
    // Turns the time into contacts per second, which stays comparable when the contact count is
    // changed.
    state.SetItemsProcessed(state.iterations() * contactCount());
    memory.report(state);
}

// The same columns, read in one statement in the same order, into the same
// writer and file.
void BM_ContactExport_RawSql(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(filledDatabase().toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    prepare(db, &st,
            "SELECT name, phone, email, address, is_customer, is_supplier, is_employee, "
            "tax_number, balance FROM contacts ORDER BY name ASC, id ASC");
    const QString path = benchFolder().filePath("raw_export.csv");
    MemoryWatch memory;
    for (auto _ : state) {
        memory.begin();
        csv::Writer writer;
        writer.add(contact_csv::exportHeader());
        // SQLite's text pointer is good only until the next step or reset, so the bytes are copied
        // into a QString at once. A NULL column gives a null pointer and length 0, which becomes
        // an empty field, as a missing value does in the import file.
        const auto text = [&](int i) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                     sqlite3_column_bytes(st, i));
        };
        const auto flag = [&](int i) {
            return csv::Field::number(sqlite3_column_int64(st, i) != 0 ? QStringLiteral("1")
                                                                       : QStringLiteral("0"));
        };
        const auto figure = [&](int i) {
            return csv::Field::number(
                QString::fromLatin1(formatJsonReal(sqlite3_column_double(st, i))));
        };
        while (sqlite3_step(st) == SQLITE_ROW)
            writer.add({text(0), text(1), text(2), text(3), flag(4), flag(5), flag(6), text(7),
                        figure(8)});
        // Rewinds the statement, prepared once before the loop, so that the next round reads from
        // the first contact again.
        sqlite3_reset(st);
        csv::writeFile(path, writer.bytes());
        memory.end();
        // The writer counts the header as a record too: 100,000 contacts make 100,001 records.
        if (writer.records() != contactCount() + 1)
            state.SkipWithError("not every contact was written");
    }
    state.SetItemsProcessed(state.iterations() * contactCount());
    memory.report(state);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// ---- import -------------------------------------------------------------

void BM_ContactImport_Service(benchmark::State& state) {
    // Builds the CSV file before the loop, so that generating it falls into no measured round. The
    // later calls just return the stored path.
    importFile();
    MemoryWatch memory;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<AppDatabase>(freshDatabase());
        ContactImportService importer(*db);
        // A first query before the clock starts keeps the opening of the database out of the
        // measured time.
        await(db->run([](Session& s) { return s.count(Contact::table()); }));
        memory.begin();
        state.ResumeTiming();
        const ContactImportResult result = await(importer.importFromCsv(importFile()));
        state.PauseTiming();
        memory.end();
        if (result.imported != contactCount())
            state.SkipWithError("not every contact was created");
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * contactCount());
    memory.report(state);
}

// The same reading, then each contact row and its queue row with the same
// payload, in transactions of the same size with a savepoint per row.
class RawContactImport {
public:
    explicit RawContactImport(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        useApplicationJournal(m_db);
        prepare(m_db, &m_begin, "BEGIN");
        prepare(m_db, &m_commit, "COMMIT");
        // Inside an open transaction, RELEASE merges the row's changes into that transaction;
        // nothing is committed until COMMIT.
        prepare(m_db, &m_savepoint, "SAVEPOINT row");
        prepare(m_db, &m_release, "RELEASE row");
        prepare(m_db, &m_phoneTaken, "SELECT COUNT(*) FROM contacts WHERE phone = ?1");
        // The balance is a literal 0, so the file's balance column does not reach the row. ?10
        // appears twice and gives both timestamps the same second.
        prepare(m_db, &m_contact,
                "INSERT INTO contacts (id, name, phone, email, address, is_customer, is_supplier, "
                "is_employee, balance, tax_number, synced, created_at, updated_at) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, ?9, 0, ?10, ?10)");
        prepare(m_db, &m_queue,
                "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, "
                "method, priority, idempotency_key, created_at) VALUES "
                "('contact', ?1, 'create', ?2, '/contacts', 'POST', 1, ?3, ?4)");
    }
    ~RawContactImport() {
        // Statements are finalised before the connection is closed, because sqlite3_close refuses
        // with SQLITE_BUSY while any remain. Finalising a null pointer does nothing.
        for (sqlite3_stmt* st :
             {m_begin, m_commit, m_savepoint, m_release, m_phoneTaken, m_contact, m_queue})
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }

    qsizetype run(const QString& file) {
        const QList<csv::Record> records = csv::readFile(file);
        qsizetype created = 0;
        // Record 0 is the header, so the data rows start at 1.
        for (qsizetype i = 1; i < records.size(); ++i) {
            // Batches are counted in file rows, not created contacts, and this test comes before
            // the skips, so a rejected row can still open a batch. With a batch size of 10 and 25
            // data rows, BEGIN runs at rows 1, 11 and 21, COMMIT runs ahead of the last two, and
            // the final COMMIT closes rows 21 to 25.
            if ((i - 1) % batched_writes::defaultBatchSize == 0) {
                if (i > 1)
                    step(m_commit);
                step(m_begin);
            }
            const contact_csv::RowReading row = contact_csv::readRow(records[i]);
            if (!row.contact)
                continue;
            step(m_savepoint);
            // The lookup runs on the same connection and so sees rows still uncommitted: a phone
            // repeated within the file is caught as well as one already stored. Rows without a
            // phone are not checked.
            if (row.contact->phone && phoneTaken(*row.contact->phone)) {
                // The savepoint must be released on this path too, or the next row's savepoint
                // would nest inside it.
                step(m_release);
                continue;
            }
            insert(*row.contact);
            step(m_release);
            ++created;
        }
        // A file with just a header, or an empty one, never began a transaction, and a COMMIT
        // without one would fail and end the process.
        if (records.size() > 1)
            step(m_commit);
        return created;
    }

private:
    // An absent value has to be bound as NULL explicitly. Bindings survive a reset, so a contact
    // without an e-mail would otherwise be stored with the previous contact's.
    void bindOptional(sqlite3_stmt* st, int index, const std::optional<QString>& text) {
        if (text)
            bindText(st, index, *text);
        else
            sqlite3_bind_null(st, index);
    }

    bool phoneTaken(const QString& phone) {
        bindText(m_phoneTaken, 1, phone);
        // Steps directly rather than through step, which would reset the statement before the
        // count could be read. COUNT(*) without grouping gives one row even when nothing matches,
        // so 0 means the phone is free.
        sqlite3_step(m_phoneTaken);
        const bool taken = sqlite3_column_int64(m_phoneTaken, 0) > 0;
        sqlite3_reset(m_phoneTaken);
        return taken;
    }

    void insert(const ContactInput& c) {
        // The same id goes into the contact row and its queue row, which ties the two together;
        // the queue row's idempotency key is a separate UUID.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        bindText(m_contact, 1, id);
        bindText(m_contact, 2, c.name);
        bindOptional(m_contact, 3, c.phone);
        bindOptional(m_contact, 4, c.email);
        bindOptional(m_contact, 5, c.address);
        sqlite3_bind_int(m_contact, 6, c.isCustomer);
        sqlite3_bind_int(m_contact, 7, c.isSupplier);
        sqlite3_bind_int(m_contact, 8, c.isEmployee);
        bindOptional(m_contact, 9, c.taxNumber);
        sqlite3_bind_int64(m_contact, 10, now);
        step(m_contact);
        // The single name fills both name fields. Absent optional values are left out of the
        // payload, while the contact row stores them as NULL.
        JsonObject payload{{"name_ar", c.name}, {"name_en", c.name}};
        if (c.phone)
            payload.insert(QStringLiteral("phone"), *c.phone);
        if (c.email)
            payload.insert(QStringLiteral("email"), *c.email);
        if (c.address)
            payload.insert(QStringLiteral("address"), *c.address);
        payload.insert(QStringLiteral("is_customer"), c.isCustomer);
        payload.insert(QStringLiteral("is_supplier"), c.isSupplier);
        payload.insert(QStringLiteral("is_employee"), c.isEmployee);
        if (c.taxNumber)
            payload.insert(QStringLiteral("tax_number"), *c.taxNumber);
        payload.insert(QStringLiteral("contact_type"), QStringLiteral("individual"));
        bindText(m_queue, 1, id);
        const QByteArray json = JsonValue(payload).serialize();
        // The length is passed in bytes, as SQLite expects, and SQLITE_TRANSIENT makes SQLite take
        // its own copy of the buffer.
        sqlite3_bind_text(m_queue, 2, json.constData(), int(json.size()), SQLITE_TRANSIENT);
        bindText(m_queue, 3, QUuid::createUuid().toString(QUuid::WithoutBraces));
        sqlite3_bind_int64(m_queue, 4, now);
        step(m_queue);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_savepoint = nullptr;
    sqlite3_stmt* m_release = nullptr;
    sqlite3_stmt* m_phoneTaken = nullptr;
    sqlite3_stmt* m_contact = nullptr;
    sqlite3_stmt* m_queue = nullptr;
};

void BM_ContactImport_RawSql(benchmark::State& state) {
    importFile();
    MemoryWatch memory;
    for (auto _ : state) {
        state.PauseTiming();
        // Opening the copy and preparing the statements happen while the clock is stopped,
        // matching the service side, where the database is opened before timing resumes.
        auto raw = std::make_unique<RawContactImport>(freshDatabase());
        memory.begin();
        state.ResumeTiming();
        const qsizetype created = raw->run(importFile());
        state.PauseTiming();
        // The peak is read before the connection is closed, and both happen with the clock
        // stopped.
        memory.end();
        raw.reset();
        if (created != contactCount())
            state.SkipWithError("not every contact was created");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * contactCount());
    memory.report(state);
}

} // namespace

// UseRealTime bases the iteration count and the items per second on wall time; this thread's CPU
// time would miss the work done on the database worker.
BENCHMARK(BM_ContactExport_Service)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ContactExport_RawSql)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed three iterations stop the library from searching for a count, which would also repeat
// the untimed database copies.
BENCHMARK(BM_ContactImport_Service)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ContactImport_RawSql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv) {
    keepFreedMemory();
    cacheLocalTimeZone();
    // QCoreApplication keeps referring to argc and argv, which live as long as main. It is created
    // before the benchmarks run and outlives them all.
    QCoreApplication app(argc, argv);
    // No log lines on either side of a pair.
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
