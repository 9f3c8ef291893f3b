// The product grids' saves over 100,000 products: "Save All" of 1,000 typed
// entry rows and "Save Changes" of 1,000 edited rows, each against raw
// prepared SQLite statements writing the same product and queue rows in one
// transaction in the same run. The grids write through the product
// repository with a savepoint per row, so a failing row fails alone; the
// raw runs release a savepoint per row too. Times are wall-clock (the writes run on the
// database worker).

#include "bench_main.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/time_zone.h"
#include "features/products/providers/product_grids.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Times two kinds of save on one product database that is built on first use and shared by the
// benchmarks here. The rows to save are made ready beforehand, then written either by the grid
// functions or by RawGrid, which keeps its statements prepared for the whole benchmark. The writes
// stay in the file: saved entry rows add products, and saved edits change the first ones by name.
// New rows therefore carry a round number in name and code, and later benchmarks work on what
// earlier ones left.
constexpr int kProducts = 100'000;
// Serves as the number of typed rows and as the limit for loading products to edit, so both kinds
// of save handle the same number of rows.
constexpr int kRows = 1'000;

const QString& gridCatalogue() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("grids.db");
        AppDatabase db(p);
        const QDateTime now = QDateTime::currentDateTime();
        await(db.transaction([&](Session& s) {
            for (int i = 0; i < kProducts; ++i) {
                // Padding makes order by name follow the number, so the first 1,000 by name are
                // numbers 0 to 999. Prices run from 1.5 to 100.5, below the prices that the edits
                // set.
                auto c = ProductsCompanion::insert(
                    QUuid::createUuid().toString(QUuid::WithoutBraces),
                    QStringLiteral("Product %1").arg(i, 6, 10, QChar('0')), 1.5 + i % 100);
                c.code = QStringLiteral("C%1").arg(i, 6, 10, QChar('0'));
                c.quantity = i % 50;
                c.createdAt = now;
                c.updatedAt = now;
                s.insert(db.products(), c);
            }
        }));
        return p;
    }();
    return path;
}

// Cells are text, as typed. Round 2 and i = 5 give the name "Typed 2-5", code "T2-5", price "8.25"
// and quantity "6". The round keeps names and codes from repeating in the shared file, and "Typed"
// sorts after "Product", so these rows do not push into the first 1,000 by name.
QList<EntryRow> entryRows(int round) {
    QList<EntryRow> rows;
    for (int i = 0; i < kRows; ++i) {
        EntryRow row;
        row.name = QStringLiteral("Typed %1-%2").arg(round).arg(i);
        row.code = QStringLiteral("T%1-%2").arg(round).arg(i);
        row.sellingPrice = QStringLiteral("%1.25").arg(3 + i % 40);
        row.purchasePrice = QStringLiteral("2.10");
        row.quantity = QString::number(1 + i % 9);
        rows.append(row);
    }
    return rows;
}

void BM_SaveAll_Grid(benchmark::State& state) {
    AppDatabase db(gridCatalogue());
    int round = 0;
    for (auto _ : state) {
        // Building the texts is not part of the save, so the clock is stopped for it.
        state.PauseTiming();
        const QList<EntryRow> rows = entryRows(++round);
        state.ResumeTiming();
        const QList<EntryOutcome> outcomes = await(submitEntryRows(db, rows));
        // One outcome is expected for each row. The last one is looked at as a sample, since a
        // failing row does not stop the others.
        if (outcomes.size() != kRows || outcomes.last().kind != EntryOutcome::Kind::created)
            state.SkipWithError("rows not created");
    }
}

// The raw form of the same work: each product row and its queue row with
// the creation payload, in one transaction.
class RawGrid {
public:
    RawGrid() {
        // All eight statements are compiled once here, the transaction commands included, so the
        // timed loops just bind, step and reset them.
        sqlite3_open(gridCatalogue().toUtf8().constData(), &m_db);
        useApplicationJournal(m_db);
        prepare(&m_begin, "BEGIN");
        prepare(&m_commit, "COMMIT");
        prepare(&m_savepoint, "SAVEPOINT s1");
        prepare(&m_release, "RELEASE s1");
        prepare(&m_insert,
                "INSERT INTO products (id, name, code, selling_price, purchase_price, quantity, "
                "tax, discount, discount_type, created_at, updated_at) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 0, 'flat', ?7, ?7)");
        // The version is left out of this statement, and updateAll reads it back from the row
        // afterwards. Setting synced to 0 marks the product as changed since the last sync.
        prepare(&m_update, "UPDATE products SET selling_price = ?2, purchase_price = ?3, "
                           "quantity = ?4, tax = ?5, code = ?6, discount = ?7, synced = 0, "
                           "updated_at = ?8 WHERE id = ?1");
        prepare(&m_read, "SELECT version, quantity, unit_id FROM products WHERE id = ?1");
        prepare(&m_queue, "INSERT INTO sync_queue (entity_type, entity_id, operation, payload, "
                          "endpoint, method, priority, idempotency_key, created_at) VALUES "
                          "('product', ?1, ?2, ?3, ?4, 'POST', 1, ?5, ?6)");
    }
    ~RawGrid() {
        // Finalized before the close, which SQLite would otherwise refuse. A statement that was
        // not prepared is null, and finalizing it does nothing.
        for (sqlite3_stmt* st :
             {m_begin, m_commit, m_savepoint, m_release, m_insert, m_update, m_read, m_queue})
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }

    // Runs in a fixed order: BEGIN, then for each row a savepoint, the product, its queue row and
    // the release, and one COMMIT at the end. The whole list shares one timestamp.
    void createAll(const QList<EntryRow>& rows) {
        step(m_begin);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const EntryRow& row : rows) {
            // The same savepoint name can be used for each row because the previous one has been
            // released by then. A release inside an open transaction does not commit anything; the
            // rows become permanent together at the COMMIT.
            step(m_savepoint);
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            // The typed text is parsed once and the doubles are used for both the row and the
            // payload, so the two hold the same figures. Text that does not parse would give 0.
            const double price = row.sellingPrice.toDouble();
            const double purchase = row.purchasePrice.toDouble();
            const double quantity = row.quantity.toDouble();
            bindText(m_insert, 1, id);
            bindText(m_insert, 2, row.name);
            bindText(m_insert, 3, row.code);
            sqlite3_bind_double(m_insert, 4, price);
            sqlite3_bind_double(m_insert, 5, purchase);
            sqlite3_bind_double(m_insert, 6, quantity);
            sqlite3_bind_int64(m_insert, 7, now);
            step(m_insert);
            const QJsonObject payload{{"local_id", id},
                                      {"name", row.name},
                                      {"product_code", row.code},
                                      {"selling_price", price},
                                      {"purchase_price", purchase},
                                      {"quantity", quantity},
                                      {"tax", 0},
                                      {"discount", 0},
                                      {"discount_type", "flat"},
                                      {"unit_type", "piece"}};
            queue(id, QStringLiteral("create"), payload, QStringLiteral("/product/store"), now);
            step(m_release);
        }
        step(m_commit);
    }

    // Sets one price on all the given products and writes their other figures back as they were
    // loaded. The steps follow createAll, with a read between the update and the queue row.
    void updateAll(const QList<Product>& products, double price) {
        step(m_begin);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const Product& p : products) {
            step(m_savepoint);
            bindText(m_update, 1, p.id);
            sqlite3_bind_double(m_update, 2, price);
            sqlite3_bind_double(m_update, 3, p.purchasePrice);
            sqlite3_bind_double(m_update, 4, p.quantity);
            sqlite3_bind_double(m_update, 5, p.tax);
            // A product without a code gets an empty string bound here, and the payload below
            // sends the same.
            bindText(m_update, 6, p.code.value_or(QString()));
            sqlite3_bind_double(m_update, 7, p.discount);
            sqlite3_bind_int64(m_update, 8, now);
            step(m_update);
            bindText(m_read, 1, p.id);
            // Used when the read finds no row for the id; otherwise both are replaced by what is
            // stored after the update.
            qint64 version = 1;
            double quantity = 0;
            // Stepped directly and not through step(), because that helper resets the statement at
            // once and the columns have to be read before the reset.
            if (sqlite3_step(m_read) == SQLITE_ROW) {
                version = sqlite3_column_int64(m_read, 0);
                quantity = sqlite3_column_double(m_read, 1);
            }
            sqlite3_reset(m_read);
            const QJsonObject payload{{"id", p.id},
                                      {"product_code", p.code.value_or(QString())},
                                      {"selling_price", price},
                                      {"purchase_price", p.purchasePrice},
                                      {"quantity", quantity},
                                      {"tax", p.tax},
                                      {"discount", p.discount},
                                      {"unit_type", "piece"},
                                      {"version", version}};
            queue(p.id, QStringLiteral("update"), payload, QStringLiteral("/product/update"), now);
            step(m_release);
        }
        step(m_commit);
    }

private:
    // Writes the queue row inside the caller's open savepoint, so it is stored together with its
    // product. The payload is stored as compact UTF-8 JSON, and each row gets a fresh UUID as its
    // idempotency key.
    void queue(const QString& id, const QString& operation, const QJsonObject& payload,
               const QString& endpoint, qint64 now) {
        bindText(m_queue, 1, id);
        bindText(m_queue, 2, operation);
        bindText(m_queue, 3,
                 QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)));
        bindText(m_queue, 4, endpoint);
        bindText(m_queue, 5, QUuid::createUuid().toString(QUuid::WithoutBraces));
        sqlite3_bind_int64(m_queue, 6, now);
        step(m_queue);
    }
    void prepare(sqlite3_stmt** st, const char* sql) {
        sqlite3_prepare_v2(m_db, sql, -1, st, nullptr);
    }
    // For statements whose result rows are not needed. The reset makes the statement ready for the
    // next bind and lets a finished one go, so that it does not hold up the COMMIT.
    static void step(sqlite3_stmt* st) {
        sqlite3_step(st);
        sqlite3_reset(st);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_savepoint = nullptr;
    sqlite3_stmt* m_release = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_update = nullptr;
    sqlite3_stmt* m_read = nullptr;
    sqlite3_stmt* m_queue = nullptr;
};

void BM_SaveAll_RawSqlite(benchmark::State& state) {
    RawGrid raw;
    // Starts at 1000, so the codes begin at T1001-0 and stay apart from those of the grid
    // benchmark, which counts from 1 in the same file.
    int round = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<EntryRow> rows = entryRows(++round);
        state.ResumeTiming();
        raw.createAll(rows);
    }
}

// The first 1,000 products by name, as the edit grid loads them.
QList<Product> editedProducts() {
    // Opens a connection of its own that is gone when the list is returned, so it does not compete
    // with the one the benchmark then writes through.
    AppDatabase db(gridCatalogue());
    return await(db.select(db.products(), {.where = QStringLiteral("active = 1"),
                                           .orderBy = QStringLiteral("name ASC"),
                                           .limit = kRows}));
}

void BM_SaveChanges_Grid(benchmark::State& state) {
    const QList<Product> products = editedProducts();
    AppDatabase db(gridCatalogue());
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<EditRow> rows;
        for (const Product& p : products) {
            EditRow row = EditRow::from(p);
            // The round grows with each product, not with each iteration: the first product gets
            // 201.75, the 499th 699.75 and the 500th 200.75. That is above any price the catalogue
            // was built with, so the edited cell differs from the original value.
            row.sellingPrice = QStringLiteral("%1.75").arg(200 + ++round % 500);
            rows.append(row);
        }
        state.ResumeTiming();
        const QList<EditOutcome> outcomes = await(saveEditRows(db, rows));
        // Checked like the entry rows: one outcome per row, with the last one as a sample.
        if (outcomes.size() != kRows || outcomes.last().kind != EditOutcome::Kind::saved)
            state.SkipWithError("rows not saved");
    }
}

void BM_SaveChanges_RawSqlite(benchmark::State& state) {
    const QList<Product> products = editedProducts();
    RawGrid raw;
    int round = 0;
    // Here the round grows once per iteration and the whole list gets one price, 201.75 in the
    // first. The remainder is taken before the addition, so prices stay between 200.75 and 699.75.
    for (auto _ : state)
        raw.updateAll(products, 200.75 + ++round % 500);
}

} // namespace

// The fixed count also limits how far the shared file grows: five passes of 1,000 rows add 5,000
// products for each of the two entry benchmarks, from 100,000 to at most 110,000 when both run
// once.
BENCHMARK(BM_SaveAll_Grid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SaveAll_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SaveChanges_Grid)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SaveChanges_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

LUMORA_BENCH_MAIN()
