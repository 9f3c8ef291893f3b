// The contact list's live query and a contact's statement and balance against
// raw prepared SQLite statements running the same statements in the same run,
// over 100,000 contacts (LUMORA_BENCH_CONTACTS sets another count) and
// 1,000,000 voucher lines (500,000 vouchers of two lines; one busy customer
// holds 1,000 of them). The list cases are measured from opening the watch to
// its first rows, as the list screen sees them: its first page (unfiltered,
// searched, by kind), then the whole unfiltered list, then a page searched
// for a text no contact holds. The whole list (case 3) is every contact
// read into its row struct, all 100,000 of them: both sides spend the time
// stepping and decoding the rows, so they take alike. No screen waits on
// it: the contact list reads a page at a time and asks for more as it scrolls. A searched raw read
// asks the trigram index for the rows holding the text and reads the page among them, as the
// repository does; BM_WatchAll_RawLike is the plain LIKE scan the list ran before the index. Times
// are wall-clock (the repositories work on the database worker).

#include "core/db/app_database.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/time_zone.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/data/contact_statement_repository.h"
#include "raw_search.h"
#include "raw_sqlite_rows.h"
#include "raw_statement.h"
#include "support/await.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

int contactCount() {
    static const int count = [] {
        const int given = qEnvironmentVariableIntValue("LUMORA_BENCH_CONTACTS");
        return given > 0 ? given : 100'000;
    }();
    return count;
}
constexpr int kVouchers = 500'000;
constexpr int kBusyVouchers = 1'000;
const QString busyContact = QStringLiteral("contact-busy");

QString contactId(int i) {
    return i == 0 ? busyContact : QStringLiteral("contact-%1").arg(i);
}

const QString& ledger() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("ledger.db");
        AppDatabase db(p);
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
        static const char* names[] = {"Ali", "Sara", "Omar", "Lina", "Karim", "Huda", "Nour"};
        await(db.transaction([&](Session& s) {
            for (int i = 0; i < contactCount(); ++i) {
                auto c = ContactsCompanion::insert(
                    contactId(i), QStringLiteral("%1 %2").arg(QLatin1String(names[i % 7])).arg(i));
                c.phone = QStringLiteral("05%1").arg(i, 8, 10, QChar('0'));
                if (i % 3 == 0)
                    c.email = QStringLiteral("c%1@shop.test").arg(i);
                c.isCustomer = i % 2 == 0;
                c.isSupplier = i % 5 == 0;
                c.isEmployee = i % 50 == 0;
                c.createdAt = start;
                c.updatedAt = start;
                s.insert(db.contacts(), c);
            }
            for (int v = 0; v < kVouchers; ++v) {
                const QString id = QStringLiteral("voucher-%1").arg(v);
                auto row = VouchersCompanion::insert(id, QStringLiteral("RV-%1").arg(v),
                                                     QStringLiteral("RV"), start.addSecs(v * 60));
                row.status = v % 10 == 9 ? QStringLiteral("draft") : QStringLiteral("approved");
                row.contactId = v < kBusyVouchers ? busyContact : contactId(v % contactCount());
                s.insert(Voucher::table(), row);
                for (int side = 0; side < 2; ++side) {
                    auto item = VoucherItemsCompanion::insert(
                        QStringLiteral("item-%1-%2").arg(v).arg(side), id,
                        side == 0 ? QStringLiteral("cash") : QStringLiteral("receivable"),
                        QStringLiteral("Account"));
                    item.debit = side == 0 ? 10.5 + v % 100 : 0.0;
                    item.credit = side == 1 ? 10.5 + v % 100 : 0.0;
                    s.insert(VoucherItem::table(), item);
                }
            }
        }));
        return p;
    }();
    return path;
}

struct ListCase {
    std::optional<QString> search;
    std::optional<QString> kind;
    std::optional<qint64> limit;
};

// The list screen's first page unfiltered, searched and by kind; then the
// whole unfiltered list, which the screen no longer reads at once.
ListCase listCase(int which) {
    const qint64 page = ContactRepository::pageSize;
    switch (which) {
    case 1:
        return {QStringLiteral("Sara 12"), std::nullopt, page};
    case 2:
        return {std::nullopt, ContactRepository::supplierKind, page};
    case 3:
        return {};
    case 4:
        return {QStringLiteral("zzq9"), std::nullopt, page};
    default:
        return {std::nullopt, std::nullopt, page};
    }
}

// Reads the contacts columns into the same row struct, by hand.
Contact readContactRow(sqlite3_stmt* st) {
    auto text = [&](int i) { return sqliteText(st, i); };
    auto optText = [&](int i) { return sqliteOptText(st, i); };
    Contact c;
    c.id = text(0);
    c.serverId = optText(1);
    c.name = text(2);
    c.phone = optText(3);
    c.email = optText(4);
    c.address = optText(5);
    c.isCustomer = sqlite3_column_int64(st, 6) != 0;
    c.isSupplier = sqlite3_column_int64(st, 7) != 0;
    c.isEmployee = sqlite3_column_int64(st, 8) != 0;
    c.balance = sqlite3_column_double(st, 9);
    c.taxNumber = optText(10);
    c.version = sqlite3_column_int64(st, 11);
    c.synced = sqlite3_column_int64(st, 12) != 0;
    c.createdAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 13));
    c.updatedAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 14));
    return c;
}

void BM_WatchAll_Repository(benchmark::State& state) {
    AppDatabase db(ledger());
    SyncQueueDao queue(db);
    ContactRepository repository(db, queue);
    const ListCase c = listCase(int(state.range(0)));
    qsizetype rows = 0;
    for (auto _ : state) {
        auto watch = repository.watchAll(c.search, c.kind, c.limit);
        // Woken by the result itself: polling would add its own period.
        QSignalSpy came(watch.get(), &WatchBase::changed);
        if (!came.wait(60'000))
            state.SkipWithError("the list never came");
        rows = watch->value()->size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// The list query by hand: the narrowed form when the index names the rows.
QString rawListSql(const ListCase& c, bool narrowed) {
    QStringList clauses;
    if (c.search)
        clauses << QStringLiteral("(name LIKE ?1 OR phone LIKE ?1 OR email LIKE ?1)");
    if (narrowed)
        clauses << QStringLiteral("rowid IN (SELECT value FROM json_each(?2))");
    if (c.kind == ContactRepository::supplierKind)
        clauses << QStringLiteral("is_supplier = 1");
    return "SELECT " + Contact::table().selectList() + " FROM contacts" +
           (clauses.isEmpty() ? QString() : " WHERE " + clauses.join(QStringLiteral(" AND "))) +
           (narrowed ? QStringLiteral(" ORDER BY +name ASC, id ASC")
                     : QStringLiteral(" ORDER BY name ASC, id ASC")) +
           (c.limit ? QStringLiteral(" LIMIT %1").arg(*c.limit) : QString());
}

void rawList(benchmark::State& state, bool narrowing) {
    sqlite3* db = nullptr;
    sqlite3_open(ledger().toUtf8().constData(), &db);
    const ListCase c = listCase(int(state.range(0)));
    sqlite3_stmt* plain = nullptr;
    sqlite3_stmt* narrowed = nullptr;
    if (sqlite3_prepare_v2(db, rawListSql(c, false).toUtf8().constData(), -1, &plain, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, rawListSql(c, true).toUtf8().constData(), -1, &narrowed, nullptr) !=
            SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    RawCandidates candidates(db, AppDatabase::contactSearch().name);
    qsizetype rows = 0;
    for (auto _ : state) {
        const std::optional<QString> rowids =
            narrowing && c.search ? candidates.of(*c.search) : std::nullopt;
        sqlite3_stmt* st = rowids ? narrowed : plain;
        if (c.search)
            bindText(st, 1, "%" + *c.search + "%");
        if (rowids)
            bindText(st, 2, *rowids);
        QList<Contact> contacts;
        while (sqlite3_step(st) == SQLITE_ROW)
            contacts.append(readContactRow(st));
        sqlite3_reset(st);
        rows = contacts.size();
        benchmark::DoNotOptimize(contacts);
    }
    state.counters["rows"] = double(rows);
    sqlite3_finalize(plain);
    sqlite3_finalize(narrowed);
    sqlite3_close(db);
}

void BM_WatchAll_RawSqlite(benchmark::State& state) {
    rawList(state, true);
}

void BM_WatchAll_RawLike(benchmark::State& state) {
    rawList(state, false);
}

void BM_Statement_Repository(benchmark::State& state) {
    AppDatabase db(ledger());
    ContactStatementRepository statements(db, [] { return std::shared_ptr<HttpClient>(); });
    qsizetype rows = 0;
    for (auto _ : state) {
        auto entries = await(statements.getStatement(busyContact));
        rows = entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["rows"] = double(rows);
}

// The same join read by hand, with the same running balance in cents.
void BM_Statement_RawSqlite(benchmark::State& state) {
    runRawStatement(state, ledger(),
                    "SELECT v.voucher_date, v.voucher_number, v.type, v.description, "
                    "i.description, i.debit, i.credit "
                    "FROM vouchers v JOIN voucher_items i ON i.voucher_id = v.id "
                    "WHERE v.contact_id = ?1 AND v.status IN ('approved', 'posted', 'reversed') "
                    "ORDER BY v.voucher_date ASC",
                    busyContact);
}

void BM_Balance_Repository(benchmark::State& state) {
    AppDatabase db(ledger());
    ContactStatementRepository statements(db, [] { return std::shared_ptr<HttpClient>(); });
    for (auto _ : state) {
        auto balance = await(statements.getBalance(busyContact));
        benchmark::DoNotOptimize(balance);
    }
}

void BM_Balance_RawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(ledger().toUtf8().constData(), &db);
    const char* sql = "SELECT i.debit, i.credit "
                      "FROM vouchers v JOIN voucher_items i ON i.voucher_id = v.id "
                      "WHERE v.contact_id = ?1 AND v.status IN ('approved', 'posted', 'reversed')";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    for (auto _ : state) {
        bindText(st, 1, busyContact);
        qint64 units = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            units += qRound64(sqlite3_column_double(st, 0) * 100) -
                     qRound64(sqlite3_column_double(st, 1) * 100);
        sqlite3_reset(st);
        benchmark::DoNotOptimize(units);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}

} // namespace

void listCases(benchmark::internal::Benchmark* b) {
    for (int which = 0; which <= 4; ++which)
        b->Arg(which);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_WatchAll_Repository)->Apply(listCases);
BENCHMARK(BM_WatchAll_RawSqlite)->Apply(listCases);
BENCHMARK(BM_WatchAll_RawLike)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Statement_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Statement_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Balance_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Balance_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    keepFreedMemory();
    cacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    // No log lines on either side of a pair.
    QLoggingCategory::setFilterRules(QStringLiteral("lumora.*=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
