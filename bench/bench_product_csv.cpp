// The product CSV files over 100,000 products: the export (every active
// product by name, with its category, brand and unit by name, written to a
// file) and the import of a 100,000-row file (checked, then written in
// transactions of 250 rows with a savepoint per row, each product with its
// queued creation and a progress report per row), each against raw prepared
// SQLite doing the same reads, or the same product and queue-row inserts in
// the same batches, in the same run. Both sides read and write the files
// through the same CSV module, so each pair compares the database work. The
// counter peak_rss_mb is the process's peak resident memory after the run
// (run one benchmark at a time, --benchmark_filter, to read it for that one).
// The import of 1,000,000 short rows, nearly all refused, measures its own
// peak resident memory.
// Times are wall-clock (the application's work runs on the database worker).

#include "bench_main.h"
#include "core/db/app_database.h"
#include "core/utils/csv.h"
#include "core/utils/number_parser.h"
#include "core/utils/ordered_json.h"
#include "core/utils/time_zone.h"
#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/products/data/product_csv_export.h"
#include "features/products/data/product_csv_import.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {

// Measures the export and import through a chain of temporary files, each built on first use: the
// references, a catalogue copied from them, and the catalogue's own export, which the imports then
// read. The file getters are called before the timed loops, so the first benchmark that needs a
// file builds it outside its measured time. Imports change their database, so each iteration works
// on a fresh copy of the references and deletes it afterwards, while the exports share one
// catalogue. A run that handles the wrong number of rows is reported as an error instead of a
// time.
constexpr int kProducts = 100'000;
constexpr int kCategories = 40;
constexpr int kBrands = 20;
constexpr int kUnits = 8;
// Taken from the import service, so the raw side commits after the same number of rows if the
// service's batch size changes.
constexpr int kBatch = int(ProductImportService::batchSize);

// Created on the first call and shared by the file getters below. QTemporaryDir removes the folder
// with its contents when the static is destroyed at exit, so paths inside it must not be kept
// beyond the process.
QTemporaryDir& benchFolder() {
    static QTemporaryDir dir;
    return dir;
}

// Linux reports ru_maxrss in kilobytes, so 204,800 becomes 200 MB. The figure is a high-water mark
// for the whole process life and does not fall when memory is freed, which is why an earlier
// benchmark in the same process raises it for a later one.
double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A catalogue of categories, brands and units, without products: the file
// each import starts from.
const QString& referencesFile() {
    // The lambda runs once, on the first call; later calls return the stored path. The database
    // object goes out of scope before the path is handed back, so callers copy the file after this
    // connection's owner is gone.
    static const QString path = [] {
        const QString p = benchFolder().filePath("references.db");
        AppDatabase db(p);
        await(db.transaction([](Session& s) {
            for (int i = 0; i < kCategories; ++i)
                CategoryRepository::create(s, {.name = QStringLiteral("Category %1").arg(i)});
            for (int i = 0; i < kBrands; ++i)
                BrandRepository::create(s, QStringLiteral("Brand %1").arg(i), std::nullopt);
            for (int i = 0; i < kUnits; ++i)
                UnitRepository::create(s, {.name = QStringLiteral("Unit %1").arg(i)});
            // Empties the sync queue, so that an import target copied from this file starts with
            // no queued rows left from setting up the references.
            s.customUpdate("DELETE FROM sync_queue", {}, {"sync_queue"});
        }));
        return p;
    }();
    return path;
}

// The references and 100,000 products, for the export.
const QString& catalogueFile() {
    static const QString path = [] {
        const QString p = benchFolder().filePath("catalogue.db");
        // Copying keeps the ids of the categories, brands and units, which the products below
        // refer to.
        QFile::copy(referencesFile(), p);
        AppDatabase db(p);
        const QDateTime now = QDateTime::currentDateTime();
        await(db.transaction([&](Session& s) {
            QStringList categories, brands, units;
            // The ids are read back from the copied file because the products store ids, not
            // names. The lists must hold at least kCategories, kBrands and kUnits entries, since
            // the loop below indexes them by remainder.
            for (const ResultRow& row : s.customSelect("SELECT id FROM categories"))
                categories << row.text("id");
            for (const ResultRow& row : s.customSelect("SELECT id FROM brands"))
                brands << row.text("id");
            for (const ResultRow& row : s.customSelect("SELECT id FROM units"))
                units << row.text("id");
            for (int i = 0; i < kProducts; ++i) {
                // For i = 123 the name is "Product 000123, size 4" and the selling price 1.5 + 23
                // = 24.5. The six padded digits make order by name the same as order by number,
                // and the comma in the name means the CSV cell has to be quoted.
                auto c = ProductsCompanion::insert(
                    QUuid::createUuid().toString(QUuid::WithoutBraces),
                    QStringLiteral("Product %1, size %2").arg(i, 6, 10, QChar('0')).arg(i % 7),
                    1.5 + i % 100);
                // Eight digits with leading zeros, such as "00000123", so the code has to travel
                // through the CSV as text: read as a number it would lose its zeros.
                c.code = QStringLiteral("%1").arg(i, 8, 10, QChar('0'));
                // A third of the products carry an Arabic name, which puts both empty cells and
                // multi-byte UTF-8 text in that column.
                if (i % 3 == 0)
                    c.nameAr = QStringLiteral("منتج %1").arg(i);
                c.purchasePrice = 0.75 + i % 50;
                // Multiples of four get a half: i = 4 gives 4.5 and i = 5 gives 5, so the column
                // mixes whole and fractional figures.
                c.quantity = i % 40 + (i % 4 == 0 ? 0.5 : 0.0);
                c.tax = 15;
                c.categoryId = categories[i % kCategories];
                // Odd products have no brand and export an empty cell. Since i is even here, i %
                // kBrands is even too, so ten of the twenty brands are in use.
                if (i % 2 == 0)
                    c.brandId = brands[i % kBrands];
                c.unitId = units[i % kUnits];
                c.createdAt = now;
                c.updatedAt = now;
                s.insert(db.products(), c);
            }
        }));
        return p;
    }();
    return path;
}

// The file the imports read: the application's own export of the catalogue.
const QString& importFile() {
    // The exporter writes into a folder of its own below the bench folder, and the file stays
    // there for all the import runs. The path is taken out of the result before the exporter and
    // the database go out of scope.
    static const QString path = [] {
        AppDatabase db(catalogueFile());
        ProductExportService exporter(db, benchFolder().filePath("import-source"));
        return await(exporter.exportToCsv()).filePath;
    }();
    return path;
}

// A fresh copy of the references for one import run.
QString freshImportTarget(int round) {
    // The round number names the file. The callers start at 0, 1000 and 2000, so their targets do
    // not share names within one process.
    const QString p = benchFolder().filePath(QStringLiteral("import-%1.db").arg(round));
    // QFile::copy refuses to overwrite an existing file, so a target left from an earlier run with
    // the same round has to go first.
    QFile::remove(p);
    QFile::copy(referencesFile(), p);
    return p;
}

// Owns one SQLite connection and the statements prepared on it. Callers borrow the statement
// pointers from prepare() and must not finalize them; the pointers die with this object.
class RawSqlite {
public:
    explicit RawSqlite(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        useApplicationJournal(m_db);
    }
    ~RawSqlite() {
        // Statements go before the connection: sqlite3_close refuses to close, and leaves the
        // connection open, while a prepared statement remains.
        for (sqlite3_stmt* st : m_statements)
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }
    // Each call compiles a new statement and keeps it until the destructor, so a statement meant
    // for many rows is prepared once and reset between uses. If the SQL does not compile, SQLite
    // sets the pointer to null and that is what the caller gets.
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
        m_statements.append(st);
        return st;
    }
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

private:
    sqlite3* m_db = nullptr;
    QList<sqlite3_stmt*> m_statements;
};

// A NULL column becomes a null QString, which is written as an empty cell and finds nothing in the
// name maps. The length comes from SQLite's byte count rather than from a search for the
// terminating zero.
QString columnText(sqlite3_stmt* st, int i) {
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                             sqlite3_column_bytes(st, i));
}

// The first selected column becomes the key and the second the value, so the caller's SELECT
// decides the direction: id to name for the export, name to id for the import. When a key repeats,
// the later row replaces the earlier one.
QHash<QString, QString> rawNames(RawSqlite& raw, const char* sql) {
    QHash<QString, QString> names;
    sqlite3_stmt* st = raw.prepare(sql);
    while (sqlite3_step(st) == SQLITE_ROW)
        names.insert(columnText(st, 0), columnText(st, 1));
    return names;
}

// Formats the double with formatJsonReal and hands it to the writer as a number field instead of
// plain text. SQLite reads a NULL column as 0.0 here.
csv::Field rawFigure(sqlite3_stmt* st, int i) {
    return csv::Field::number(QString::fromLatin1(formatJsonReal(sqlite3_column_double(st, i))));
}

void BM_Export_App(benchmark::State& state) {
    keepFreedMemory();
    AppDatabase db(catalogueFile());
    ProductExportService exporter(db, benchFolder().filePath("exports-app"));
    // Context object for the progress callback. It is created on this thread and outlives the
    // loop, as does the counter the callback writes to.
    QObject receiver;
    qsizetype reported = 0;
    for (auto _ : state) {
        const ExportResult result = await(
            exporter.exportToCsv([&](qsizetype done, qsizetype) { reported = done; }, &receiver));
        // Progress calls may still be waiting in this thread's event queue when the awaited result
        // arrives. They are delivered here, so that the check below sees the last reported count.
        QCoreApplication::processEvents();
        if (result.count != kProducts || reported != kProducts)
            state.SkipWithError("not every product exported");
        // The export is deleted inside the timed loop, and the raw benchmark does the same, so the
        // cost falls on both sides.
        QFile::remove(result.filePath);
    }
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

void BM_Export_RawSqlite(benchmark::State& state) {
    keepFreedMemory();
    RawSqlite raw(catalogueFile());
    const QString folder = benchFolder().filePath("exports-raw");
    QDir().mkpath(folder);
    // Prepared once before the loop and reset after each pass. The column order is the order of
    // the CSV cells: 0 to 8 are written as they are, while 9 to 11 are ids that are swapped for
    // names.
    sqlite3_stmt* products = raw.prepare(
        "SELECT code, name, name_ar, selling_price, purchase_price, quantity, tax, discount, "
        "discount_type, category_id, brand_id, unit_id FROM products WHERE active = 1 "
        "ORDER BY name");
    for (auto _ : state) {
        // The name maps are rebuilt in each iteration, so reading them counts as part of the
        // export. The filter leaves out inactive entries, and a product that refers to one gets an
        // empty cell.
        const auto categories =
            rawNames(raw, "SELECT id, name FROM categories WHERE active = 1 ORDER BY rowid");
        const auto brands =
            rawNames(raw, "SELECT id, name FROM brands WHERE active = 1 ORDER BY rowid");
        const auto units =
            rawNames(raw, "SELECT id, name FROM units WHERE active = 1 ORDER BY rowid");
        csv::Writer writer;
        writer.add(productCsvHeader());
        int count = 0;
        while (sqlite3_step(products) == SQLITE_ROW) {
            // value() gives an empty string for an id that is not in the map, which covers both a
            // product without a brand and one whose brand is inactive.
            writer.add({columnText(products, 0), columnText(products, 1), columnText(products, 2),
                        rawFigure(products, 3), rawFigure(products, 4), rawFigure(products, 5),
                        rawFigure(products, 6), rawFigure(products, 7), columnText(products, 8),
                        categories.value(columnText(products, 9)),
                        brands.value(columnText(products, 10)),
                        units.value(columnText(products, 11))});
            ++count;
        }
        // Without the reset the next iteration would not begin cleanly at the first row; it also
        // ends the read that the statement held open.
        sqlite3_reset(products);
        const QString path =
            folder +
            QStringLiteral("/products_export_%1.csv").arg(QDateTime::currentMSecsSinceEpoch());
        // The writer has gathered the whole document in memory by now, so the file is written in
        // one call and the peak memory includes the full text.
        csv::writeFile(path, writer.bytes());
        if (count != kProducts)
            state.SkipWithError("not every product exported");
        QFile::remove(path);
    }
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

void BM_Import_App(benchmark::State& state) {
    keepFreedMemory();
    const QString source = importFile();
    int round = 0;
    for (auto _ : state) {
        // Copying and opening the target stay outside the measured time; the clock runs from just
        // before the import until its progress calls have been delivered.
        state.PauseTiming();
        const QString target = freshImportTarget(++round);
        auto db = std::make_unique<AppDatabase>(target);
        // Sends one small query through the worker, so that any work that opening leaves to the
        // first statement is done before the clock starts.
        await(db->run([](Session& s) { return s.scalar("SELECT count(*) FROM units"); }));
        ProductImportService importer(*db);
        QObject receiver;
        double last = 0;
        state.ResumeTiming();
        const ImportResult result = await(importer.importFromCsv(
            source, [&](double share) { last = share; }, &receiver));
        QCoreApplication::processEvents();
        state.PauseTiming();
        // The progress is a share from 0 to 1, and 1.0 is exact in a double, so a plain comparison
        // tells whether the final report arrived. It starts at 0 in each iteration, so an earlier
        // run cannot satisfy the check.
        if (result.imported != kProducts || last != 1.0)
            state.SkipWithError("not every row imported");
        // The database is closed before its file is deleted. The importer was built on this
        // database, so nothing may use it after this line.
        db.reset();
        QFile::remove(target);
        // The timer has to be running again when the iteration ends, because the library stops it
        // itself after the last one.
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

// The same file read and checked by the same reader, then each product row
// and its queue row with the creation payload inserted, 250 rows to a
// transaction.
void BM_Import_RawSqlite(benchmark::State& state) {
    keepFreedMemory();
    const QString source = importFile();
    int round = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = freshImportTarget(++round);
        // Held by pointer so that it can be closed, with its statements, before the file is
        // removed inside the paused part.
        auto raw = std::make_unique<RawSqlite>(target);
        state.ResumeTiming();
        const QList<csv::Record> records = csv::readFile(source);
        QHash<QString, QString> categories, brands, units;
        // Keys are lower-cased here and the cells are lower-cased at lookup, so "Brand 3" and
        // "BRAND 3" find the same id. Called on a temporary, asKeyValueRange() takes the hash
        // over, which keeps it alive for the length of the loop.
        for (const auto& [name, id] :
             rawNames(*raw, "SELECT name, id FROM categories WHERE active = 1").asKeyValueRange())
            categories.insert(name.toLower(), id);
        for (const auto& [name, id] :
             rawNames(*raw, "SELECT name, id FROM brands WHERE active = 1").asKeyValueRange())
            brands.insert(name.toLower(), id);
        for (const auto& [name, id] :
             rawNames(*raw, "SELECT name, id FROM units WHERE active = 1").asKeyValueRange())
            units.insert(name.toLower(), id);
        // Prepared inside the loop because each iteration has a new database file. Parameter 14 is
        // used twice, so created_at and updated_at get the same second.
        sqlite3_stmt* insert = raw->prepare(
            "INSERT INTO products (id, name, name_ar, code, selling_price, purchase_price, "
            "quantity, tax, discount, discount_type, category_id, brand_id, unit_id, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
            "?14)");
        sqlite3_stmt* queue = raw->prepare(
            "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, endpoint, method, "
            "priority, idempotency_key, created_at) VALUES ('product', ?1, 'create', ?2, "
            "'/product/store', 'POST', 1, '', ?3)");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        int written = 0;
        raw->exec("BEGIN");
        // Record 0 is the header, so the data starts at index 1 and a file of 100,000 products has
        // 100,001 records.
        for (qsizetype index = 1; index < records.size(); ++index) {
            const csv::Record& r = records[index];
            auto cell = [&](int i) { return r.value(i).text.trimmed(); };
            // A cell that does not parse as a number, an empty one included, counts as 0.
            auto figure = [&](int i) { return parseUserNumber(cell(i)).value_or(0.0); };
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // A name without a match gives an empty id rather than stopping the row.
            const QString categoryId = categories.value(cell(9).toLower());
            const QString brandId = brands.value(cell(10).toLower());
            const QString unitId = units.value(cell(11).toLower());
            bindText(insert, 1, id);
            bindText(insert, 2, cell(1));
            bindText(insert, 3, cell(2));
            bindText(insert, 4, cell(0));
            // Cells 3 to 7 go to parameters 5 to 9: the selling price in cell 3 is bound to ?5 and
            // the discount in cell 7 to ?9. The shift of two comes from the id, which has no cell,
            // and the position of the code, which is cell 0 but parameter 4.
            for (int i = 3; i <= 7; ++i)
                sqlite3_bind_double(insert, i + 2, figure(i));
            bindText(insert, 10, cell(8).isEmpty() ? QStringLiteral("flat") : cell(8));
            bindText(insert, 11, categoryId);
            bindText(insert, 12, brandId);
            bindText(insert, 13, unitId);
            sqlite3_bind_int64(insert, 14, now);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before new values can be bound to it
            // for the next row.
            sqlite3_reset(insert);
            const QJsonObject payload{{"local_id", id},
                                      {"name", cell(1)},
                                      {"name_ar", cell(2)},
                                      {"product_code", cell(0)},
                                      {"selling_price", figure(3)},
                                      {"purchase_price", figure(4)},
                                      {"quantity", figure(5)},
                                      {"tax", figure(6)},
                                      {"discount", figure(7)},
                                      {"discount_type", cell(8)},
                                      {"category_id", categoryId},
                                      {"brand_id", brandId},
                                      {"unit_id", unitId}};
            bindText(queue, 1, id);
            bindText(queue, 2,
                     QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
            sqlite3_bind_int64(queue, 3, now);
            sqlite3_step(queue);
            sqlite3_reset(queue);
            // With 250 rows to a batch, rows 250, 500 and so on close one transaction and open the
            // next, which makes 400 commits for 100,000 rows.
            if (++written % kBatch == 0) {
                raw->exec("COMMIT");
                raw->exec("BEGIN");
            }
        }
        // Closes the transaction that is still open: a last batch smaller than the others, or an
        // empty one when the row count divides evenly, as it does here.
        raw->exec("COMMIT");
        state.PauseTiming();
        if (written != kProducts)
            state.SkipWithError("not every row imported");
        // Finalizes both statements and closes the file before it is deleted; the insert and queue
        // pointers are invalid from here on.
        raw.reset();
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peakResidentMegabytes();
}

// The peak resident memory since resetPeakResident(), in megabytes (Linux's
// high-water mark, which the reset sets to what is resident now).
void resetPeakResident() {
    // Where this file cannot be opened the mark stays as it was, and the later reading then also
    // covers what came before the reset.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
// Looks for the VmHWM line of the process status. "VmHWM:  204800 kB" loses its six-character
// label, is trimmed and split at the space, and 204800 / 1024 gives 200 MB. Where the file or the
// line is missing, the peak over the whole process life is returned instead.
double peakResidentSinceReset() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return peakResidentMegabytes();
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return peakResidentMegabytes();
}
// Reads VmRSS, the memory resident at this moment, in the same way. It returns 0 where the system
// does not provide the figure, so a start of 0 means unknown.
double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

constexpr int kShortRows = 1'000'000;

// A 3 MB file of 1,000,000 short rows: 99 of 100 refused ("x", one column
// of twelve), every 100th a product to store.
const QString& shortRowsFile() {
    static const QString path = [] {
        const QString p = benchFolder().filePath("short-rows.csv");
        // The header has no line break after it because each row below brings its own in front,
        // which also leaves the file without a final one.
        QByteArray bytes = csv::byteOrderMark + productCsvHeader().join(',').toUtf8();
        // The long row has eleven commas and so twelve cells: code P, name Tea and selling price
        // 5. It appears at i = 0, 100, 200 and so on, 10,000 times with the same code and name, so
        // the expected count relies on the import accepting repeats.
        for (int i = 0; i < kShortRows; ++i)
            bytes += i % 100 == 0 ? QByteArray("\r\nP,Tea,,5,,,,,,,,") : QByteArray("\r\nx");
        csv::writeFile(p, bytes);
        return p;
    }();
    return path;
}

// The import of the 1,000,000 short rows, progress heard on this thread:
// peak_rss_mb is the process's peak resident memory during the import,
// start_rss_mb what was resident before it, and the errors kept and counted.
void BM_Import_MillionShortRows(benchmark::State& state) {
    const QString source = shortRowsFile();
    int round = 2000;
    double peak = 0;
    double start = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = freshImportTarget(++round);
        auto db = std::make_unique<AppDatabase>(target);
        await(db->run([](Session& s) { return s.scalar("SELECT count(*) FROM units"); }));
        ProductImportService importer(*db);
        QObject receiver;
        double last = 0;
        // The order matters: the starting memory is read and the peak reset after the database is
        // open, right before the clock starts, so the peak belongs to the import and not to the
        // setup.
        start = residentMegabytes();
        resetPeakResident();
        state.ResumeTiming();
        const ImportResult result = await(importer.importFromCsv(
            source, [&](double share) { last = share; }, &receiver));
        QCoreApplication::processEvents();
        state.PauseTiming();
        // Read after the waiting progress calls have been delivered, so memory they held during
        // the import counts too.
        peak = std::max(peak, peakResidentSinceReset());
        // Of 1,000,000 rows, 10,000 must be stored and 990,000 refused. All refusals are counted,
        // but the list of errors must stop at keptErrors, which bounds the memory it takes.
        if (result.imported != kShortRows / 100 || last != 1.0 ||
            result.errorCount != kShortRows - kShortRows / 100 ||
            result.errors.size() != ProductImportService::keptErrors)
            state.SkipWithError("the rows were not imported as written");
        db.reset();
        QFile::remove(target);
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = peak;
    state.counters["start_rss_mb"] = start;
}

} // namespace

// A fixed iteration count keeps the library from repeating a run to find a stable time, which
// would be slow with this much data in each pass.
BENCHMARK(BM_Export_App)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Export_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Import_App)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Import_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// One pass, so both memory counters describe the same import.
BENCHMARK(BM_Import_MillionShortRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

LUMORA_BENCH_MAIN()
