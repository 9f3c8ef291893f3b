#pragma once

// The plain SQLite baseline of the statement benchmarks: a prepared join read
// by hand, with the same running balance in cents as the repositories.

#include "features/accounting/data/statement.h"
#include "raw_sqlite_rows.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

// `sql` selects voucher date, number, type, voucher description, line
// description, debit and credit of the record bound as ?1, by date.
// `pragma`, when given, is run on the connection first (a page cache or a
// mapping measured against SQLite's defaults, which the application keeps).
inline void runRawStatement(benchmark::State& state, const QString& path, const char* sql,
                            const QString& recordId, const char* pragma = nullptr) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    if (pragma)
        sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    qsizetype rows = 0;
    for (auto _ : state) {
        bindText(st, 1, recordId);
        QList<StatementEntry> entries;
        qint64 running = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto text = [&](int i) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                         sqlite3_column_bytes(st, i));
            };
            StatementEntry e;
            e.date = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 0));
            e.voucherNumber = text(1);
            e.voucherType = text(2);
            e.description = text(4).isEmpty() ? text(3) : text(4);
            e.debit = sqlite3_column_double(st, 5);
            e.credit = sqlite3_column_double(st, 6);
            running += qRound64(e.debit * 100) - qRound64(e.credit * 100);
            e.balance = double(running) / 100;
            entries.append(e);
        }
        sqlite3_reset(st);
        rows = entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["rows"] = double(rows);
    sqlite3_finalize(st);
    sqlite3_close(db);
}
