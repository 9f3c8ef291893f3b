#pragma once

// Orders and their lines written with raw statements, for the benchmarks that
// read orders: quicker to seed than through the repository, and the same rows
// for every benchmark that reads them.

#include "raw_sqlite_rows.h"

#include <QDateTime>
#include <QString>

#include <functional>

#include <sqlite3.h>

// Writes `orders` orders ("order-0000000" on) of `linesPerOrder` lines each,
// spread evenly over the 400 days before `newest`, their statuses taking
// turns among five (a fifth completed). Line n names the product
// "p-<n % 500>" under `lineName(n)`. Each order's number is eight
// hexadecimal digits, as a sale's is. Runs inside the caller's transaction.
inline void writeRawOrders(sqlite3* db, int orders, int linesPerOrder, const QDateTime& newest,
                           const std::function<QString(int)>& lineName) {
    sqlite3_stmt* order = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO orders (id, order_amount, order_status, payment_method, "
                       "source, synced, created_at, number) VALUES (?1, ?2, ?3, 'cash', 'pos', "
                       "1, ?4, ?5)",
                       -1, &order, nullptr);
    sqlite3_stmt* line = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO order_items (id, order_id, product_id, product_name, "
                       "quantity, price, purchase_price, tax, discount) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 0)",
                       -1, &line, nullptr);
    static const char* statuses[] = {"completed", "pending", "confirmed", "delivered", "cancelled"};
    const qint64 last = newest.toSecsSinceEpoch();
    const qint64 span = 400LL * 86'400;
    for (int i = 0; i < orders; ++i) {
        const QString id = QStringLiteral("order-%1").arg(i, 7, 10, QChar('0'));
        bindText(order, 1, id);
        sqlite3_bind_double(order, 2, 10.0 * (1 + i % 50));
        sqlite3_bind_text(order, 3, statuses[i % 5], -1, SQLITE_STATIC);
        sqlite3_bind_int64(order, 4, last - span + span * i / orders);
        // Eight hexadecimal digits, as the first eight of a UUID read.
        bindText(order, 5,
                 QString::number(quint32(i) * 2654435761U, 16).toUpper().rightJustified(8, '0'));
        sqlite3_step(order);
        sqlite3_reset(order);
        for (int l = 0; l < linesPerOrder; ++l) {
            const int n = i * linesPerOrder + l;
            bindText(line, 1, QStringLiteral("line-%1").arg(n));
            bindText(line, 2, id);
            bindText(line, 3, QStringLiteral("p-%1").arg(n % 500));
            bindText(line, 4, lineName(n));
            sqlite3_bind_double(line, 5, 1 + n % 3);
            sqlite3_bind_double(line, 6, 5.0 + n % 7);
            sqlite3_bind_double(line, 7, 3.0);
            sqlite3_step(line);
            sqlite3_reset(line);
        }
    }
    sqlite3_finalize(order);
    sqlite3_finalize(line);
}
