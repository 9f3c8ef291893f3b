/*
 * Fills a database file for the dashboard benchmarks and supplies their raw side as data: each
 * dashboard read becomes a list of SQL texts with integer arguments. The file has to be written
 * before the queries are prepared on a connection to it. Each list entry is then prepared and
 * handed, with its statement, to the stepping function, which binds, reads and resets it. The same
 * moment should go to both writer and queries, because the rows are dated backwards from it and
 * the query windows are cut around it.
 */
#pragma once

// The busy shop the dashboard's benchmarks read, written with raw statements,
// and the dashboard's reads as plain SQL for their raw sides: 100,000 orders
// with 1,000,000 lines over the 400 days before `now`, the given number of
// products (a tenth dated to expire, a twentieth inactive), 10,000 contacts
// and 2,000 sales returns.

#include "core/db/app_database.h"
#include "core/db/tables/orders_table.h"
#include "features/dashboard/data/dashboard_repository.h"
#include "raw_order_rows.h"
#include "raw_sqlite_rows.h"
#include "support/await.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <string>

#include <sqlite3.h>

// The dashboard's reads, one at a time, then everything its first paint shows.
enum DashboardRead { stats, weekly, hourly, top, statuses, expiring, lowStock, recent, firstPaint };

// Writes the shop into a new file at `path` (its schema made by the application).
inline void writeDashboardShop(const QString& path, const QDateTime& now, int products) {
    {
        // The inner scope ends the application's database object before the raw connection opens
        // the file; awaiting the open ensures the tables exist when the inserts are prepared.
        AppDatabase app(path);
        await(app.open());
    }
    const auto exec = [](sqlite3* db, const char* sql) {
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    };
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // One transaction holds all the inserts; without it SQLite would commit every row separately,
    // which is far slower.
    exec(db, "BEGIN");
    writeRawOrders(db, 100'000, 10, now,
                   [](int n) { return QStringLiteral("Item %1").arg(n % 500); });
    sqlite3_stmt* product = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO products (id, name, code, selling_price, purchase_price, "
                       "quantity, tax, discount, discount_type, active, expiry_date, "
                       "created_at, updated_at) VALUES (?1, ?2, ?1, 10, 6, ?3, 0, 0, 'flat', "
                       "?4, ?5, ?6, ?6)",
                       -1, &product, nullptr);
    const qint64 nowSecs = now.toSecsSinceEpoch();
    for (int i = 0; i < products; ++i) {
        bindText(product, 1, QStringLiteral("p-%1").arg(i));
        bindText(product, 2, QStringLiteral("Product %1").arg(i));
        // 7919 shares no factor with 500, so quantities pass through all of 0 to 499 before
        // repeating: product 1 gets 419, product 2 gets 338. The multiplication is done in int and
        // fits up to i = 271,181.
        sqlite3_bind_double(product, 3, (i * 7919) % 500);
        // Every inactive product is also a dated one, since multiples of 20 are multiples of 10;
        // the dated products left active are 10, 30, 50 and so on.
        sqlite3_bind_int(product, 4, i % 20 != 0);
        // Expiry runs from 30 days before now to just under 370 days after: product 10 expired
        // about 17.9 days ago, product 30 expires in about 6.4. The explicit null matters because
        // a reset keeps bindings, so the next product would inherit the date.
        if (i % 10 == 0)
            sqlite3_bind_int64(product, 5, nowSecs + (i * 104729LL) % (400LL * 86400) - 30 * 86400);
        else
            sqlite3_bind_null(product, 5);
        sqlite3_bind_int64(product, 6, nowSecs);
        sqlite3_step(product);
        sqlite3_reset(product);
    }
    sqlite3_finalize(product);
    sqlite3_stmt* contact = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO contacts (id, name, is_customer, is_supplier, created_at, "
                       "updated_at) VALUES (?1, ?1, ?2, ?3, ?4, ?4)",
                       -1, &contact, nullptr);
    for (int i = 0; i < 10'000; ++i) {
        bindText(contact, 1, QStringLiteral("c-%1").arg(i));
        // The two flags overlap unevenly: contact 1 is only a customer, 3 is both, 12 only a
        // supplier and 4 neither. That makes 7,500 customers.
        sqlite3_bind_int(contact, 2, i % 4 != 0);
        sqlite3_bind_int(contact, 3, i % 3 == 0);
        sqlite3_bind_int64(contact, 4, nowSecs);
        sqlite3_step(contact);
        sqlite3_reset(contact);
    }
    sqlite3_finalize(contact);
    sqlite3_stmt* ret = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO sales_returns (id, return_number, return_date, status, "
                       "total_amount, created_at) VALUES (?1, ?1, ?2, ?3, 12.5, ?2)",
                       -1, &ret, nullptr);
    for (int i = 0; i < 2'000; ++i) {
        bindText(ret, 1, QStringLiteral("sr-%1").arg(i));
        // Returns lie 17,281 seconds apart, about five a day; 1,999 such steps stay just below 400
        // days, so the remainder never wraps.
        sqlite3_bind_int64(ret, 2, nowSecs - (i * 17281LL) % (400LL * 86400));
        sqlite3_bind_text(ret, 3, i % 3 ? "approved" : "pending", -1, SQLITE_STATIC);
        sqlite3_step(ret);
        sqlite3_reset(ret);
    }
    sqlite3_finalize(ret);
    exec(db, "COMMIT");
    // Gathers the table statistics SQLite's planner uses to choose indexes, so it runs once the
    // rows are in.
    exec(db, "ANALYZE");
    sqlite3_close(db);
}

// One prepared statement with its arguments, stepped through every row.
struct RawQuery {
    std::string sql;
    // Bound in order to ?1, ?2 and so on; only integers fit, so text values are written into the
    // SQL itself.
    QList<qint64> args;
};

inline QList<RawQuery> dashboardRawQueries(DashboardRead read, const QDateTime& moment) {
    const qint64 today = DashboardRepository::dayStart(moment).toSecsSinceEpoch();
    const qint64 day = 86'400;
    const QDateTime midnight = DashboardRepository::dayStart(moment);
    // Qt numbers Monday 1 and Sunday 7, so a Wednesday goes back two days and a Sunday six.
    const qint64 monday = midnight.addDays(1 - midnight.date().dayOfWeek()).toSecsSinceEpoch();
    const qint64 window = today - 30 * day;
    const qint64 now = moment.toSecsSinceEpoch();
    // Integer division numbers the days from ?1: an order 200,000 seconds after it falls in day 2.
    // Days without orders yield no row.
    const char* daySales =
        "SELECT (created_at - ?1) / ?3 AS d, COUNT(*), TOTAL(order_amount) FROM orders "
        "WHERE created_at >= ?1 AND created_at < ?2 GROUP BY d";
    const char* dayReturns =
        "SELECT (return_date - ?1) / ?3 AS d, TOTAL(total_amount) FROM sales_returns "
        "WHERE status = 'approved' AND return_date >= ?1 AND return_date < ?2 GROUP BY d";
    // The column lists do not change: made once.
    static const std::string productList = Product::table().selectList().toStdString();
    static const std::string expiringSql =
        "SELECT " + productList +
        " FROM products WHERE active = 1 AND expiry_date > ?1 AND expiry_date <= ?2 "
        "ORDER BY expiry_date, rowid LIMIT 10";
    // The bound lies just under 10, so a quantity of 9 is listed and 10 is not. A null
    // product_type would fail the <> test as well.
    static const std::string lowSql =
        "SELECT " + productList +
        " FROM products WHERE active = 1 AND quantity <= 9.999999999999998 AND product_type <> "
        "'service' ORDER BY quantity ASC, name ASC LIMIT 10";
    static const std::string recentSql =
        "SELECT " + Order::table().selectList().toStdString() +
        " FROM orders ORDER BY created_at DESC, rowid DESC LIMIT 5";
    switch (read) {
    case stats:
        // The last two statements cover seven days ending with today, which is day 6. TOTAL gives
        // 0.0 where SUM would give null over no rows.
        return {
            {"SELECT (SELECT COUNT(*) FROM products) - (SELECT COUNT(*) FROM products WHERE "
             "active = 0)",
             {}},
            {"SELECT COUNT(*) FROM contacts WHERE is_customer = 1", {}},
            {"SELECT COUNT(*), TOTAL(order_amount) FROM orders WHERE created_at >= ?1", {today}},
            {"SELECT TOTAL(total_amount) FROM sales_returns WHERE status = 'approved' AND "
             "return_date >= ?1 AND return_date < ?2",
             {today, today + day}},
            {daySales, {today - 6 * day, today + day, day}},
            {dayReturns, {today - 6 * day, today + day, day}}};
    case weekly:
        return {{daySales, {monday, monday + 7 * day, day}},
                {dayReturns, {monday, monday + 7 * day, day}}};
    case hourly:
        return {{"SELECT created_at, order_amount FROM orders WHERE created_at >= ?1 AND "
                 "created_at < ?2",
                 {today, today + day}},
                {"SELECT created_at, total_amount FROM sales_returns WHERE status = 'approved' "
                 "AND return_date >= ?1 AND return_date < ?2",
                 {today, today + day}}};
    case top:
        return {{"SELECT i.product_id, SUM(CAST(i.quantity AS INTEGER)) AS quantity, "
                 "TOTAL(i.price * i.quantity + i.tax - i.discount) AS revenue "
                 "FROM orders o JOIN order_items i ON i.order_id = o.id "
                 "WHERE o.created_at >= ?1 GROUP BY i.product_id "
                 "ORDER BY revenue DESC, i.product_id LIMIT ?2",
                 {window, 5}},
                // The five names, as the repository reads them after the ranking.
                {"SELECT id, name, name_ar FROM products WHERE id IN ('p-0', 'p-1', 'p-2', "
                 "'p-3', 'p-4')",
                 {}}};
    case statuses:
        // Grouping by the first column, the CASE result, merges null and empty statuses with
        // 'pending' in one count.
        return {{"SELECT CASE WHEN order_status IS NULL OR order_status = '' THEN 'pending' "
                 "ELSE order_status END AS status, COUNT(*) AS n FROM orders WHERE created_at >= "
                 "?1 GROUP BY 1 ORDER BY n DESC, status",
                 {window}}};
    case expiring:
        // Counts from the moment itself, not midnight: an expiry equal to now is excluded, one
        // exactly 30 days later included.
        return {{expiringSql, {now, now + 30 * day}}};
    case lowStock:
        return {{lowSql, {}}};
    case recent:
        return {{recentSql, {}}};
    case firstPaint: {
        // Hourly and weekly are listed twice, so their statements run twice, 20 in all. The
        // recursion ends because firstPaint is not in its own list.
        QList<RawQuery> all;
        for (const DashboardRead r :
             {stats, recent, lowStock, hourly, hourly, weekly, weekly, statuses, top, expiring})
            all += dashboardRawQueries(r, moment);
        return all;
    }
    }
    return {};
}

// Steps a prepared statement of the raw reads through every row, reading each
// column as the rows' mapping would; the number of rows.
inline qsizetype stepRawQuery(sqlite3_stmt* st, const RawQuery& query, double& total) {
    // SQLite numbers parameters from 1. The statement must be freshly prepared or reset, as
    // binding fails on one still being stepped.
    for (int a = 0; a < query.args.size(); ++a)
        sqlite3_bind_int64(st, a + 1, query.args[a]);
    qsizetype rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        // Adding every value to the caller's total makes the reads count: text by its size, the
        // rest as a double, null as 0.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                total += sqliteText(st, c).size();
            else
                total += sqlite3_column_double(st, c);
    }
    sqlite3_reset(st);
    return rows;
}
