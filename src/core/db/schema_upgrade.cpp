#include "core/db/schema_upgrade.h"

#include "core/db/app_database.h"
#include "core/db/session.h"

#include <QRegularExpression>
#include <QUuid>

#include <functional>

namespace {

QStringList storedColumns(Session& session, const QString& table) {
    QStringList names;
    const auto rows = session.customSelect(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    for (const ResultRow& row : rows)
        names.append(row.text(QStringLiteral("name")));
    return names;
}

void create(Session& session, const TableInfo& table) {
    session.customStatement(table.createTableSql());
}

// Runs one "ALTER TABLE t ADD COLUMN c ..." text unless the table has the
// column already: a table that an earlier step of the same upgrade created
// was created with its current columns, and adding one again would fail.
void addColumn(Session& session, const QString& sql) {
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^ALTER TABLE "?(\w+)"? ADD COLUMN "?(\w+)"? )re"));
    const QRegularExpressionMatch match = pattern.match(sql);
    Q_ASSERT(match.hasMatch());
    if (storedColumns(session, match.captured(1)).contains(match.captured(2)))
        return;
    session.customStatement(sql);
}

void addColumns(Session& session, const QStringList& statements) {
    for (const QString& sql : statements)
        addColumn(session, sql);
}

// Adds a column with the definition that a new file gives it.
void addCurrentColumn(Session& session, const TableInfo& table, const QString& column) {
    addColumn(session, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                           .arg(table.actualTableName(), table.column(column)->definitionSql()));
}

// Adds unit_conversions.local_id. A conversion stored without a server id
// is still to be created there: when its queued creation has not been tried
// yet, it goes out under a new UUID, which the queued body carries from now
// on; one that may have reached the server keeps the row id it went out
// under, so that the server takes a second try for the first.
void giveUnsentConversionsLocalIds(Session& session) {
    addColumn(session, QStringLiteral("ALTER TABLE unit_conversions ADD COLUMN local_id TEXT"));
    const QList<ResultRow> unsent = session.customSelect(
        QStringLiteral("SELECT id FROM unit_conversions WHERE COALESCE(server_id, '') = '' AND "
                       "local_id IS NULL"));
    // The conversion's queued creation, its row id as ?1.
    const QString creation = QStringLiteral(
        "entity_type = 'unit_conversion' AND operation = 'create' AND entity_id = ?1");
    for (const ResultRow& row : unsent) {
        const QString id = row.text(QStringLiteral("id"));
        const bool tried = sqlToInteger(session.scalar(
                               QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE %1 AND "
                                              "(status <> 'pending' OR retry_count > 0)")
                                   .arg(creation),
                               {id})) > 0;
        const QString localId = tried ? id : QUuid::createUuid().toString(QUuid::WithoutBraces);
        session.customUpdate(
            QStringLiteral("UPDATE unit_conversions SET local_id = ?2 WHERE id = ?1"),
            {id, localId}, {QStringLiteral("unit_conversions")});
        if (!tried)
            session.customUpdate(
                QStringLiteral("UPDATE sync_queue SET payload = json_set(payload, '$.local_id', "
                               "?2) WHERE %1 AND json_valid(payload)")
                    .arg(creation),
                {id, localId}, {QStringLiteral("sync_queue")});
    }
}

struct Rebuild {
    QString table;
    QStringList definitions;
};

// Rebuilds a table through a "_tmp" copy. The rows are copied back by column
// name, not position: in a stored table a column added later stands last,
// where the new definition has it elsewhere, and a table that this upgrade
// created has columns the new definition lacks.
void rebuild(Session& session, const Rebuild& rebuild) {
    const QString& table = rebuild.table;
    const QString copy = table + QStringLiteral("_tmp");
    session.customStatement(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2").arg(copy, table));
    session.customStatement(QStringLiteral("DROP TABLE %1").arg(table));
    session.customStatement(QStringLiteral("CREATE TABLE %1 (%2)")
                                .arg(table, rebuild.definitions.join(QStringLiteral(", "))));

    const QStringList stored = storedColumns(session, copy);
    QStringList shared;
    for (const QString& definition : rebuild.definitions) {
        const QString name = definition.section(' ', 0, 0);
        if (stored.contains(name))
            shared.append('"' + name + '"');
    }
    const QString columns = shared.join(QStringLiteral(", "));
    session.customStatement(
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(table, columns, copy));
    session.customStatement(QStringLiteral("DROP TABLE %1").arg(copy));
}

const QList<Rebuild>& stepSevenRebuilds() {
    static const QList<Rebuild> rebuilds = {
        {QStringLiteral("products"),
         {
             QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("server_id TEXT"),
             QStringLiteral("name TEXT NOT NULL"),
             QStringLiteral("name_ar TEXT"),
             QStringLiteral("code TEXT"),
             QStringLiteral("selling_price REAL NOT NULL"),
             QStringLiteral("purchase_price REAL NOT NULL DEFAULT 0"),
             QStringLiteral("quantity REAL NOT NULL DEFAULT 0"),
             QStringLiteral("tax REAL NOT NULL DEFAULT 0"),
             QStringLiteral("discount REAL NOT NULL DEFAULT 0"),
             QStringLiteral("discount_type TEXT NOT NULL DEFAULT 'flat'"),
             QStringLiteral("category_id TEXT"),
             QStringLiteral("brand_id TEXT"),
             QStringLiteral("unit_id TEXT"),
             QStringLiteral("supplier_id TEXT"),
             QStringLiteral("image TEXT"),
             QStringLiteral("product_type TEXT NOT NULL DEFAULT 'physical'"),
             QStringLiteral("active INTEGER NOT NULL DEFAULT 1"),
             QStringLiteral("reorder_level INTEGER NOT NULL DEFAULT 0"),
             QStringLiteral("synced INTEGER NOT NULL DEFAULT 0"),
             QStringLiteral("last_synced INTEGER"),
             QStringLiteral("created_at INTEGER NOT NULL DEFAULT (strftime('%s','now'))"),
             QStringLiteral("updated_at INTEGER NOT NULL DEFAULT (strftime('%s','now'))"),
         }},
        {QStringLiteral("order_items"),
         {
             QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("order_id TEXT NOT NULL"),
             QStringLiteral("product_id TEXT NOT NULL"),
             QStringLiteral("product_name TEXT NOT NULL"),
             QStringLiteral("quantity REAL NOT NULL"),
             QStringLiteral("price REAL NOT NULL"),
             QStringLiteral("tax REAL NOT NULL DEFAULT 0"),
             QStringLiteral("discount REAL NOT NULL DEFAULT 0"),
         }},
        {QStringLiteral("purchase_order_items"),
         {
             QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("purchase_order_id TEXT NOT NULL"),
             QStringLiteral("product_id TEXT NOT NULL"),
             QStringLiteral("quantity REAL NOT NULL"),
             QStringLiteral("unit_price REAL NOT NULL"),
             QStringLiteral("tax REAL NOT NULL DEFAULT 0"),
             QStringLiteral("discount REAL NOT NULL DEFAULT 0"),
             QStringLiteral("total REAL NOT NULL"),
             QStringLiteral("received_quantity REAL NOT NULL DEFAULT 0"),
             QStringLiteral("synced INTEGER NOT NULL DEFAULT 0"),
         }},
        {QStringLiteral("stock_take_items"),
         {
             QStringLiteral("id TEXT NOT NULL PRIMARY KEY"),
             QStringLiteral("stock_take_id TEXT NOT NULL"),
             QStringLiteral("product_id TEXT NOT NULL"),
             QStringLiteral("product_name TEXT NOT NULL"),
             QStringLiteral("system_quantity REAL NOT NULL"),
             QStringLiteral("counted_quantity REAL NOT NULL DEFAULT 0"),
             QStringLiteral("variance REAL NOT NULL DEFAULT 0"),
             QStringLiteral("notes TEXT"),
             QStringLiteral("synced INTEGER NOT NULL DEFAULT 0"),
         }},
    };
    return rebuilds;
}

struct Step {
    int version; // runs on a file whose stored version is below this
    std::function<void(Session&)> run;
};

const QList<Step>& steps() {
    static const QList<Step> all = {
        {2,
         [](Session& s) {
             create(s, Brand::table());
             create(s, Unit::table());
         }},
        {3,
         [](Session& s) {
             create(s, PurchaseOrder::table());
             create(s, PurchaseOrderItem::table());
         }},
        {4,
         [](Session& s) {
             create(s, StockTake::table());
             create(s, StockTakeItem::table());
         }},
        {5,
         [](Session& s) {
             create(s, EmployeeSalary::table());
             create(s, Attendance::table());
             create(s, Payroll::table());
             create(s, PayrollItem::table());
         }},
        {6,
         [](Session& s) {
             addCurrentColumn(s, Product::table(), QStringLiteral("reorder_level"));
         }},
        {7,
         [](Session& s) {
             for (const Rebuild& r : stepSevenRebuilds())
                 rebuild(s, r);
         }},
        {8,
         [](Session& s) {
             addColumns(s, {
                               "ALTER TABLE products ADD COLUMN expiry_date INTEGER",
                               "ALTER TABLE products ADD COLUMN expiry_alert_days INTEGER",
                               "ALTER TABLE products ADD COLUMN multi_unit_enabled INTEGER NOT "
                               "NULL DEFAULT 0",
                               "ALTER TABLE order_items ADD COLUMN unit_id TEXT",
                               "ALTER TABLE order_items ADD COLUMN unit_quantity REAL",
                               "ALTER TABLE order_items ADD COLUMN conversion_factor REAL",
                               "ALTER TABLE purchase_order_items ADD COLUMN unit_id TEXT",
                               "ALTER TABLE purchase_order_items ADD COLUMN unit_quantity REAL",
                               "ALTER TABLE purchase_order_items ADD COLUMN conversion_factor REAL",
                           });
             create(s, UnitConversion::table());
         }},
        {9, [](Session& s) { create(s, FixedAsset::table()); }},
        {10,
         [](Session& s) {
             create(s, SalesReturn::table());
             create(s, SalesReturnItem::table());
             create(s, PurchaseReturn::table());
             create(s, PurchaseReturnItem::table());
         }},
        {11,
         [](Session& s) {
             addColumns(s, {
                               "ALTER TABLE stock_takes ADD COLUMN scope_type TEXT NOT NULL "
                               "DEFAULT 'full'",
                               "ALTER TABLE stock_takes ADD COLUMN scope_value TEXT",
                           });
         }},
        {12,
         [](Session& s) { addColumn(s, "ALTER TABLE payroll_items ADD COLUMN server_id TEXT"); }},
        {13,
         [](Session& s) {
             addColumn(s,
                       "ALTER TABLE order_items ADD COLUMN purchase_price REAL NOT NULL DEFAULT 0");
         }},
        {14, [](Session& s) { create(s, AdminRole::table()); }},
        {15,
         [](Session& s) {
             create(s, SubscriptionType::table());
             create(s, CustomerSubscription::table());
             create(s, SubscriptionInvoice::table());
         }},
        {16, [](Session& s) { create(s, Currency::table()); }},
        {17,
         [](Session& s) {
             for (const char* table :
                  {"products", "contacts", "categories", "brands", "units", "vouchers"})
                 addColumn(s, QStringLiteral("ALTER TABLE ") + QLatin1String(table) +
                                  QStringLiteral(" ADD COLUMN version INTEGER NOT NULL DEFAULT 1"));
         }},
        {18,
         [](Session& s) {
             addColumn(
                 s, "ALTER TABLE sync_queue ADD COLUMN idempotency_key TEXT NOT NULL DEFAULT ''");
         }},
        {19, [](Session& s) { create(s, SyncArchiveData::table()); }},
        {20,
         [](Session& s) {
             create(s, GoodsReceivedNote::table());
             create(s, GoodsReceivedNoteItem::table());
         }},
        {21,
         [](Session& s) {
             addColumns(s, {
                               "ALTER TABLE purchase_orders ADD COLUMN invoice_status TEXT NOT "
                               "NULL DEFAULT 'no'",
                               "ALTER TABLE purchase_order_items ADD COLUMN qty_invoiced REAL NOT "
                               "NULL DEFAULT 0",
                           });
         }},
        {22,
         [](Session& s) {
             create(s, TaxConfiguration::table());
             addColumns(s, {
                               "ALTER TABLE vouchers ADD COLUMN tax_config_id TEXT",
                               "ALTER TABLE vouchers ADD COLUMN tax_amount REAL NOT NULL DEFAULT 0",
                               "ALTER TABLE voucher_items ADD COLUMN tax_line_type TEXT",
                               "ALTER TABLE voucher_items ADD COLUMN tax_config_id TEXT",
                           });
         }},
        {23,
         [](Session& s) {
             addColumns(s, {
                               "ALTER TABLE accounts ADD COLUMN sub_type TEXT",
                               "ALTER TABLE accounts ADD COLUMN reconcile INTEGER NOT NULL "
                               "DEFAULT 0",
                               "ALTER TABLE accounts ADD COLUMN deprecated INTEGER NOT NULL "
                               "DEFAULT 0",
                           });
         }},
        {24, [](Session& s) { addColumn(s, "ALTER TABLE vouchers ADD COLUMN hash TEXT"); }},
        {25,
         [](Session& s) {
             create(s, CostCenter::table());
             addColumn(s, "ALTER TABLE voucher_items ADD COLUMN cost_center_id TEXT");
         }},
        {26,
         [](Session& s) {
             create(s, ProductVariant::table());
             addColumns(
                 s, {
                        "ALTER TABLE products ADD COLUMN has_variants INTEGER NOT NULL DEFAULT 0",
                        "ALTER TABLE order_items ADD COLUMN variant_id TEXT",
                        "ALTER TABLE purchase_order_items ADD COLUMN variant_id TEXT",
                        "ALTER TABLE stock_take_items ADD COLUMN variant_id TEXT",
                        "ALTER TABLE sales_return_items ADD COLUMN variant_id TEXT",
                        "ALTER TABLE purchase_return_items ADD COLUMN variant_id TEXT",
                        "ALTER TABLE goods_received_note_items ADD COLUMN variant_id TEXT",
                    });
         }},
        {27,
         [](Session& s) {
             addColumn(s, "ALTER TABLE orders ADD COLUMN paid_amount REAL NOT NULL DEFAULT 0");
         }},
        // The statement's index of an account's lines now holds what its sums
        // read; the narrower one it replaces goes.
        {28,
         [](Session& s) {
             s.customStatement(QStringLiteral("DROP INDEX IF EXISTS idx_voucher_items_account"));
         }},
        // A contact keeps its Arabic name beside its English one, and its
        // search reads both: the search index goes, to be made again over the
        // new columns (and filled) as the file is prepared.
        {30,
         [](Session& s) {
             addColumn(s, "ALTER TABLE contacts ADD COLUMN name_ar TEXT");
             for (const QString& trigger :
                  {QStringLiteral("insert"), QStringLiteral("delete"), QStringLiteral("update")})
                 s.customStatement(
                     QStringLiteral("DROP TRIGGER IF EXISTS contacts_search_%1").arg(trigger));
             s.customStatement(QStringLiteral("DROP TABLE IF EXISTS contacts_search"));
         }},
        // A sale keeps the number its receipt printed. A stored row was made
        // under its own id (a UUID text, so SQL's upper() reads it as the
        // application does), which names it; a sale pulled from another till
        // takes the number it was made under when the server next sends it.
        {31,
         [](Session& s) {
             addColumn(s, "ALTER TABLE orders ADD COLUMN number TEXT");
             s.customStatement(QStringLiteral(
                 "UPDATE orders SET number = upper(substr(id, 1, 8)) WHERE number IS NULL"));
         }},
        // A sale, refund or return keeps the server's refusal of its
        // creation, which every screen and figure reads. A stored file had
        // it only in the queue: the creation failed for good and still
        // listed, or archived by the shop.
        {32,
         [](Session& s) {
             for (const auto& [table, kind] :
                  {std::pair{"orders", "order"}, std::pair{"orders", "refund"},
                   std::pair{"sales_returns", "sales_return"},
                   std::pair{"purchase_returns", "purchase_return"}}) {
                 addColumn(s, QStringLiteral("ALTER TABLE %1 ADD COLUMN refusal TEXT")
                                  .arg(QLatin1String(table)));
                 s.customStatement(
                     QStringLiteral(
                         "UPDATE %1 SET refusal = COALESCE((SELECT COALESCE(error_message, '') "
                         "FROM sync_queue q WHERE q.entity_type = '%2' AND q.entity_id = %1.id "
                         "AND q.operation = 'create' AND q.status = 'failed' AND q.retry_count "
                         ">= 10 AND q.endpoint <> '' UNION ALL SELECT COALESCE(error_message, "
                         "'') FROM sync_archive a WHERE a.entity_type = '%2' AND a.entity_id = "
                         "%1.id AND a.operation = 'create' LIMIT 1), refusal) WHERE "
                         "COALESCE(server_id, '') = '' AND refusal IS NULL")
                         .arg(QLatin1String(table), QLatin1String(kind)));
             }
         }},
        // A conversion made here is created on the server under a UUID, as
        // its row id repeats on other tills.
        {33, [](Session& s) { giveUnsentConversionsLocalIds(s); }},
    };
    return all;
}

} // namespace

void upgradeSchema(Session& session, int from, int) {
    // Only the stored version decides: every step above it runs, in order.
    for (const Step& step : steps())
        if (from < step.version)
            step.run(session);
}
