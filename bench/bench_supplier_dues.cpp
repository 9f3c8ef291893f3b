// The supplier dues and the purchasing voucher lists over 1,000,000 voucher
// lines (500,000 vouchers of two lines), each against raw SQLite running the
// same statement in the same run. A fifth of the vouchers are purchase
// invoices (goods to inventory, owed on the payables account), a fifth
// supplier payments (payables paid from cash), the rest journal entries
// elsewhere; the invoices and payments name 800 of 2,000 suppliers, one
// of them busy (every 97th), and a tenth are drafts. A list's first page is
// its first 100 vouchers. Times are wall-clock (the
// repositories work on the database worker).

#include "bench_main.h"
#include "core/db/app_database.h"
#include "core/db/database.h"
#include "core/utils/time_zone.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/data/supplier_dues_repository.h"
#include "features/purchasing/data/supplier_payment_repository.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"
#include "voucher_ledger.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Compares supplier dues, one supplier's transactions and balance, and two voucher lists as read
// through the repositories with the same reads in bare SQLite. ledger() builds one database on
// first use, with ledgerVoucher turning each voucher number into a voucher, and the benchmarks
// open that file by path. The raw sides all run through runRaw, and the repository sides of the
// lists through firstAnswer, which waits for a watch to deliver. All but the repository's balance
// benchmark report a rows counter, by which the two sides of a pair can be compared.
constexpr int kVouchers = 500'000;
constexpr int kSuppliers = 2'000;
const QString payables = QStringLiteral("account-payables");
const QString busySupplier = QStringLiteral("supplier-busy");

// Everything about a voucher follows from its number, so each run builds the same mix. The
// remainders interact, and changing one can shift which kinds of voucher are drafts or which
// suppliers have dues.
LedgerVoucher ledgerVoucher(int v) {
    // A number ending in 7 leaves 2 when divided by 5, so the drafts all fall among the journal
    // entries, and the invoices and payments are all approved.
    const QString status = v % 10 == 7 ? QStringLiteral("draft") : QStringLiteral("approved");
    // kSuppliers is a multiple of 5, so v % kSuppliers keeps the remainder that picks the voucher
    // type. An ordinary supplier therefore has only invoices (supplier-5) or only payments
    // (supplier-6). The busy one has both: voucher 485 is an invoice and voucher 291 a payment.
    const QString supplier =
        v % 97 == 0 ? busySupplier : QStringLiteral("supplier-%1").arg(v % kSuppliers);
    // Runs from 10.5 to 109.5. Invoices take three times this, so voucher 5 credits the payables
    // account with 46.5, while payment 6 debits it with 16.5.
    const double amount = 10.5 + v % 100;
    switch (v % 5) {
    case 0:
        return {.type = QStringLiteral("PURCHASE_PV"),
                .status = status,
                .contactId = supplier,
                .debitAccount = QStringLiteral("account-inventory"),
                .creditAccount = payables,
                .amount = amount * 3,
                .description = QStringLiteral("Purchase Invoice from PO-%1").arg(v)};
    case 1:
        return {.type = QStringLiteral("PV"),
                .status = status,
                .contactId = supplier,
                .debitAccount = payables,
                .creditAccount = QStringLiteral("account-cash"),
                .amount = amount,
                .description = QStringLiteral("Payment %1").arg(v)};
    default:
        return {.type = QStringLiteral("JV"),
                .status = status,
                .debitAccount = QStringLiteral("account-expense-%1").arg(v % 40),
                .creditAccount = QStringLiteral("account-cash"),
                .amount = amount,
                .description = QStringLiteral("Entry %1").arg(v)};
    }
}

const QString& ledger() {
    static QTemporaryDir dir;
    // Built once and kept for the whole process. The library may call a benchmark function several
    // times while it settles on a round count, and each call would otherwise write the million
    // lines again.
    static const QString path = [] {
        const QString p = dir.filePath("dues.db");
        AppDatabase db(p);
        writeVoucherLedger(db, kVouchers, ledgerVoucher, [](Session& s) {
            auto account = AccountsCompanion::insert(payables, "2110", "Accounts Payable",
                                                     "liability", "credit");
            account.defaultFor = QStringLiteral("accounts_payable");
            s.insert(Account::table(), account);
            // All 2,000 suppliers get a contact, including the 1,200 whose numbers fall only on
            // journal entries, which name no contact.
            for (int c = 0; c < kSuppliers; ++c) {
                auto contact = ContactsCompanion::insert(QStringLiteral("supplier-%1").arg(c),
                                                         QStringLiteral("Supplier %1").arg(c));
                contact.isSupplier = true;
                s.insert(Contact::table(), contact);
            }
            // Inserted apart from the loop because its id does not follow the numbered pattern.
            auto busy = ContactsCompanion::insert(busySupplier, QStringLiteral("Busy Supplier"));
            busy.isSupplier = true;
            s.insert(Contact::table(), busy);
        });
        return p;
    }();
    return path;
}

// Runs `sql` with its text arguments by hand, reading every column of every
// row as text or number, as the typed layer decodes them.
void runRaw(benchmark::State& state, const char* sql, const QStringList& args) {
    sqlite3* db = nullptr;
    sqlite3_open(ledger().toUtf8().constData(), &db);
    sqlite3_stmt* st = nullptr;
    // Compiled once, outside the timing. If this fails, the error keeps the loop below from
    // running.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        state.SkipWithError(sqlite3_errmsg(db));
    qsizetype rows = 0;
    for (auto _ : state) {
        // SQLite numbers parameters from 1, so args[0] is bound to ?1.
        for (int i = 0; i < args.size(); ++i)
            bindText(st, i + 1, args[i]);
        QList<QVariantList> read;
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // Whatever is not text is read as a double, so integers are converted and NULL
                // becomes 0.0.
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    row.append(
                        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                          sqlite3_column_bytes(st, c)));
                else
                    row.append(sqlite3_column_double(st, c));
            }
            read.append(row);
        }
        // The statement must be reset before the next round binds again, since SQLite rejects a
        // bind on a statement that is still being stepped.
        sqlite3_reset(st);
        rows = read.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["rows"] = double(rows);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

void BM_SupplierDues_Repository(benchmark::State& state) {
    AppDatabase db(ledger());
    SupplierDuesRepository dues(db);
    qsizetype rows = 0;
    for (auto _ : state) {
        auto read = await(dues.getSupplierDues());
        rows = read.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["rows"] = double(rows);
}

void BM_SupplierDues_RawSqlite(benchmark::State& state) {
    // Credits on the payables account are what is owed and debits what was paid, so the sort puts
    // the largest debt first. The LEFT JOIN keeps a supplier without a contact row, with a NULL
    // name. This ledger gives 801 rows: the 800 numbered suppliers and the busy one.
    runRaw(state,
           "SELECT v.contact_id AS contact_id, c.name AS name, "
           "TOTAL(i.credit) AS credit, TOTAL(i.debit) AS debit "
           "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
           "LEFT JOIN contacts c ON c.id = v.contact_id "
           "WHERE i.account_id = ?1 AND v.status IN ('approved', 'posted', 'reversed') AND "
           "v.contact_id IS NOT NULL "
           "GROUP BY v.contact_id ORDER BY TOTAL(i.credit) - TOTAL(i.debit) DESC",
           {payables});
}

void BM_SupplierTransactions_Repository(benchmark::State& state) {
    AppDatabase db(ledger());
    SupplierDuesRepository dues(db);
    qsizetype rows = 0;
    for (auto _ : state) {
        auto read = await(dues.getSupplierTransactions(busySupplier));
        rows = read.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["rows"] = double(rows);
}

void BM_SupplierTransactions_RawSqlite(benchmark::State& state) {
    // Creation time and then rowid break ties between vouchers of the same date, so the order is
    // settled. The busy supplier has 2,062 of these lines, one for each of its invoices and
    // payments.
    runRaw(state,
           "SELECT v.id AS id, v.voucher_number AS number, v.type AS type, "
           "v.voucher_date AS date, i.debit AS debit, i.credit AS credit "
           "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
           "WHERE i.account_id = ?1 AND v.status IN ('approved', 'posted', 'reversed') AND "
           "v.contact_id = ?2 "
           "ORDER BY v.voucher_date DESC, v.created_at DESC, i.rowid DESC",
           {payables, busySupplier});
}

void BM_SupplierBalance_Repository(benchmark::State& state) {
    AppDatabase db(ledger());
    SupplierDuesRepository dues(db);
    for (auto _ : state)
        benchmark::DoNotOptimize(await(dues.getSupplierBalance(busySupplier)));
}

void BM_SupplierBalance_RawSqlite(benchmark::State& state) {
    // TOTAL gives 0.0 where SUM would give NULL, so a supplier without matching lines would still
    // come out as one row with balance 0. With no GROUP BY the result is always a single row.
    runRaw(state,
           "SELECT TOTAL(i.credit) - TOTAL(i.debit) AS balance "
           "FROM voucher_items i JOIN vouchers v ON v.id = i.voucher_id "
           "WHERE i.account_id = ?1 AND v.status IN ('approved', 'posted', 'reversed') AND "
           "v.contact_id = ?2",
           {payables, busySupplier});
}

// A list's first answer: the watch made and its first read delivered.
template <class MakeWatch> void firstAnswer(benchmark::State& state, MakeWatch make) {
    qsizetype rows = 0;
    for (auto _ : state) {
        // A new watch is made each round, so its setup and first read are both timed and no round
        // starts from an answer already held.
        auto watch = make();
        QSignalSpy changed(watch.get(), &WatchBase::changed);
        // The spy is connected before the value is tested, and the wait is skipped when the value
        // is already there. The wait runs an event loop, through which the answer can arrive; if
        // none comes within 60 seconds, the rows counter shows 0.
        if (!watch->value())
            changed.wait(60'000);
        rows = watch->value() ? watch->value()->size() : 0;
    }
    state.counters["rows"] = double(rows);
}

void BM_InvoiceList_Repository(benchmark::State& state) {
    AppDatabase db(ledger());
    // The repositories are handed a null client, so the benchmark sets up no HTTP connection.
    const auto noClient = [] { return std::shared_ptr<HttpClient>(); };
    VoucherRepository vouchers(db, noClient, [] { return false; });
    PurchaseOrderRepository orders(db, noClient, [] { return false; });
    PurchaseInvoiceService invoices(db, orders, vouchers);
    firstAnswer(state,
                [&] { return invoices.watchInvoices({}, SupplierPaymentRepository::pageSize); });
}

void BM_InvoiceList_RawSqlite(benchmark::State& state) {
    // The limit is written out here, while the repository side passes
    // SupplierPaymentRepository::pageSize; the two must stay equal for the pair to read the same
    // page.
    runRaw(state, "SELECT * FROM vouchers WHERE type = ?1 ORDER BY created_at DESC LIMIT 100",
           {QStringLiteral("PURCHASE_PV")});
}

void BM_PaymentList_Repository(benchmark::State& state) {
    AppDatabase db(ledger());
    VoucherRepository vouchers(
        db, [] { return std::shared_ptr<HttpClient>(); }, [] { return false; });
    SupplierPaymentRepository payments(db, vouchers);
    firstAnswer(state,
                [&] { return payments.watchPayments({}, SupplierPaymentRepository::pageSize); });
}

void BM_PaymentList_RawSqlite(benchmark::State& state) {
    runRaw(state, "SELECT * FROM vouchers WHERE type = ?1 ORDER BY created_at DESC LIMIT 100",
           {QStringLiteral("PV")});
}

} // namespace

// Each repository benchmark is registered right before its raw counterpart, so the two figures to
// compare stand together. The round counts are left to the library, as no round needs untimed
// clean-up.
BENCHMARK(BM_SupplierDues_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SupplierDues_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SupplierTransactions_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SupplierTransactions_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SupplierBalance_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SupplierBalance_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvoiceList_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InvoiceList_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaymentList_Repository)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaymentList_RawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

LUMORA_BENCH_MAIN()
