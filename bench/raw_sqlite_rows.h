#pragma once

// What the benchmarks' plain SQLite baselines share: binding text and reading
// a products row by hand, without the application's database layer.

#include "core/db/tables/products_table.h"

#include <QDateTime>
#include <QString>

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

inline void bindText(sqlite3_stmt* st, int index, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Reads the same 28 columns into the same row struct, by hand.
inline Product readProductRow(sqlite3_stmt* st) {
    auto text = [&](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)),
                                 sqlite3_column_bytes(st, i));
    };
    auto optText = [&](int i) {
        return sqlite3_column_type(st, i) == SQLITE_NULL ? std::optional<QString>() : text(i);
    };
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
