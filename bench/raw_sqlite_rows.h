#pragma once

// What the benchmarks' plain SQLite baselines share: binding text and reading
// a products row by hand, without the application's database layer.

#include "core/db/tables/products_table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <malloc.h>
#include <sqlite3.h>

// The raw side reads on the main thread, whose heap glibc shrinks whenever
// its free top passes the trim threshold: a statement with a temporary
// b-tree (a sort, an IN list) then costs a brk() and, on a virtual machine,
// a TLB flush on every core each time it runs, which dwarfs the read. Both
// sides of a pair keep freed memory instead, so the pair compares the reads.
inline void keepFreedMemory() {
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

// The journal the application's writes use until a push takes up the
// write-ahead log: the rollback journal, each commit waiting for the disk. A
// raw side that writes uses it too, so that both sides pay the same commits.
inline void useApplicationJournal(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
}

inline void bindText(sqlite3_stmt* st, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Column `i` of the current row as the row structs hold it.
inline QString sqliteText(sqlite3_stmt* st, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                             sqlite3_column_bytes(st, i));
}

inline std::optional<QString> sqliteOptText(sqlite3_stmt* st, int i) {
    return sqlite3_column_type(st, i) == SQLITE_NULL ? std::optional<QString>() : sqliteText(st, i);
}

// Reads the same 28 columns into the same row struct, by hand.
inline Product readProductRow(sqlite3_stmt* st) {
    auto text = [&](int i) { return sqliteText(st, i); };
    auto optText = [&](int i) { return sqliteOptText(st, i); };
    auto optTime = [&](int i) {
        return sqlite3_column_type(st, i) == SQLITE_NULL
                   ? std::optional<QDateTime>()
                   : QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, i));
    };
    Product p;
    p.id = text(0);
    p.serverId = optText(1);
    p.name = text(2);
    p.nameAr = optText(3);
    p.code = optText(4);
    p.sellingPrice = sqlite3_column_double(st, 5);
    p.purchasePrice = sqlite3_column_double(st, 6);
    p.quantity = sqlite3_column_double(st, 7);
    p.tax = sqlite3_column_double(st, 8);
    p.discount = sqlite3_column_double(st, 9);
    p.discountType = text(10);
    p.categoryId = optText(11);
    p.brandId = optText(12);
    p.unitId = optText(13);
    p.supplierId = optText(14);
    p.image = optText(15);
    p.productType = text(16);
    p.active = sqlite3_column_int64(st, 17) != 0;
    p.reorderLevel = sqlite3_column_int64(st, 18);
    p.expiryDate = optTime(19);
    p.expiryAlertDays = sqlite3_column_type(st, 20) == SQLITE_NULL ? std::optional<qint64>()
                                                                   : sqlite3_column_int64(st, 20);
    p.hasVariants = sqlite3_column_int64(st, 21) != 0;
    p.multiUnitEnabled = sqlite3_column_int64(st, 22) != 0;
    p.version = sqlite3_column_int64(st, 23);
    p.synced = sqlite3_column_int64(st, 24) != 0;
    p.lastSynced = optTime(25);
    p.createdAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 26));
    p.updatedAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(st, 27));
    return p;
}

// A page of products by hand: the rows of `where`, with its arguments bound
// in order, sorted by `orderBy`, 20 at most, read into the row struct.
struct RawProductPage {
    RawProductPage(const QString& path, const QString& where, const QString& orderBy) {
        sqlite3_open(path.toUtf8().constData(), &db);
        const QString sql = "SELECT " + Product::table().selectList() + " FROM products WHERE " +
                            where + " ORDER BY " + orderBy + " LIMIT 20";
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr);
    }
    ~RawProductPage() {
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    RawProductPage(const RawProductPage&) = delete;
    RawProductPage& operator=(const RawProductPage&) = delete;

    QList<Product> read(const QStringList& arguments = {}) {
        for (int i = 0; i < arguments.size(); ++i)
            bindText(st, i + 1, arguments[i]);
        QList<Product> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows.append(readProductRow(st));
        sqlite3_reset(st);
        return rows;
    }

    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
};
