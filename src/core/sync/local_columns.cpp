/*
 * Holds the table of columns a pulled update may not overwrite and applies it when such an update
 * is written. A LocalKnowledge is built for one kind: it picks that kind's entries and reads from
 * the sync queue which rows have changes out. Its updateColumns then tests the pulled values one
 * by one against those entries and builds an UPDATE from the ones left over. The queue is not read
 * again after construction, so an object used past its transaction would decide from old sets.
 */
#include "core/sync/local_columns.h"

#include "core/sync/entity_tables.h"
#include "core/sync/sync_queue_dao.h"

#include <algorithm>

namespace {

using enum KeptWhen;

QStringList keys(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list.append(QString::fromLatin1(name));
    return list;
}

// Whether the answer carries something under one of `keys`.
bool sent(const JsonValue& item, const QStringList& keys) {
    // One key is enough: under "po_number" and "reference_no", an answer that fills just the
    // second counts as sent.
    for (const QString& key : keys)
        if (!item[key].isNull())
            return true;
    return false;
}

// Whether the pull read a value: null and the empty text (a link that did
// not resolve) are none.
bool isValue(const SqlValue& value) {
    if (isNull(value))
        return false;
    // Emptiness is tested for texts alone, so a pulled 0 is a value and may replace the stored
    // one.
    if (const auto* text = std::get_if<QString>(&value))
        return !text->isEmpty();
    return true;
}

// True leaves the stored value alone. The caller passes `changeOut` already joined with the
// changes of other documents that set this column.
bool mustKeep(const LocalColumn& column, const JsonValue& item, bool changeOut,
              const SqlValue& pulled) {
    switch (column.kept) {
    case Always:
        return true;
    case NotSent:
        // Both tests are needed. A supplier sent but unknown here is pulled as an empty text,
        // which must not wipe the one chosen here; a key that was not sent may still come with a
        // default filled in by the pull.
        return !sent(item, column.keys) || !isValue(pulled);
    case ChangeOut:
        return changeOut;
    }
    return false;
}

} // namespace

const QList<LocalColumn>& localColumns() {
    // Built once and constant from then on, because numberColumn and LocalKnowledge hand out and
    // keep pointers to its entries. `kind` and `column` are compared as text with the SQL names,
    // so a misspelt entry protects nothing and raises no error.
    static const QList<LocalColumn> list = {
        {"orders",
         "order_status",
         ChangeOut,
         {},
         "a status change made here and not yet answered, or \"refunded\" from a refund of the "
         "whole sale not yet answered",
         {{QStringLiteral("refund"), QStringLiteral("original_order_id")}}},
        {"orders", "paid_amount", Always, {}, "the cash handed over at the till"},
        {"orders", "number", NotSent, keys({"local_id"}),
         "printed on the receipt; the server's answer tells it only through the local id the "
         "sale was made under"},

        {"purchase_orders",
         "status",
         ChangeOut,
         {},
         "approved, sent or received here (an invoice receives the order)"},
        {"purchase_orders", "invoice_status", ChangeOut, {}, "follows the status change made here"},
        {"purchase_orders", "po_number", NotSent, keys({"po_number", "reference_no"}),
         "the number given here"},
        {"purchase_orders", "supplier_id", NotSent, keys({"supplier", "supplier_id"}),
         "the supplier chosen here, when the answer names none known here"},
        {"purchase_orders",
         "expected_date",
         Always,
         {},
         "asked on the order form; the server's list has none"},

        {"sales_returns", "status", ChangeOut, {}, "approved or reversed here"},
        {"sales_returns", "order_id", NotSent, keys({"order_id"}),
         "the sale the return was made from, when the answer names none known here; the bound on "
         "what a sale takes back counts it"},
        {"sales_returns", "return_number", NotSent, keys({"return_number"}),
         "the number given here"},
        {"sales_returns", "contact_id", NotSent, keys({"contact", "contact_id"}),
         "the customer chosen here, when the answer names none known here"},
        {"sales_returns", "refund_method", NotSent, keys({"refund_method"}), "chosen here"},
        {"sales_returns", "voucher_id", Always, {}, "the voucher its approval posted here"},

        {"purchase_returns", "status", ChangeOut, {}, "approved or reversed here"},
        {"purchase_returns", "return_number", NotSent, keys({"return_number"}),
         "the number given here"},
        {"purchase_returns", "contact_id", NotSent,
         keys({"contact", "supplier", "contact_id", "supplier_id"}),
         "the supplier chosen here, when the answer names none known here"},
        {"purchase_returns", "voucher_id", Always, {}, "the voucher its approval posted here"},
        {"purchase_returns",
         "purchase_invoice_id",
         Always,
         {},
         "the invoice it was made against here"},

        {"vouchers", "status", ChangeOut, {}, "approved or reversed here"},
        {"vouchers", "voucher_number", NotSent,
         keys({"voucher_no", "voucher_number", "reference_no"}), "the number given here"},
        {"vouchers", "type", NotSent, keys({"type", "voucher_type"}),
         "the kind of voucher made here (a sale's receipt, an invoice's purchase voucher)"},
        {"vouchers", "contact_id", NotSent, keys({"contact", "contact_id"}),
         "the party the supplier dues and statements read, when the answer names none known here"},
        {"vouchers", "tax_amount", Always, {}, "worked out here"},
        {"vouchers", "tax_config_id", Always, {}, "chosen here"},
        {"vouchers", "hash", Always, {}, "worked out here"},

        {"stock_takes", "status", ChangeOut, {}, "completed or cancelled here"},
        {"stock_takes", "reference", NotSent, keys({"reference_number", "reference"}),
         "the reference given here"},

        {"payrolls", "status", ChangeOut, {}, "approved or paid here"},
        {"payrolls", "reference", NotSent, keys({"reference", "reference_number"}),
         "the reference given here"},
    };
    return list;
}

// Picks the column name for the kind, then finds its entry in localColumns, so that the keys are
// written down in one place. Stock takes and payrolls have a local `reference` but are not listed
// here, so they get null.
const LocalColumn* numberColumn(const QString& kind) {
    static const QList<QPair<QString, QString>> numbers = {
        {QStringLiteral("vouchers"), QStringLiteral("voucher_number")},
        {QStringLiteral("purchase_orders"), QStringLiteral("po_number")},
        {QStringLiteral("sales_returns"), QStringLiteral("return_number")},
        {QStringLiteral("purchase_returns"), QStringLiteral("return_number")},
    };
    const auto number = std::find_if(numbers.cbegin(), numbers.cend(),
                                     [&](const auto& entry) { return entry.first == kind; });
    if (number == numbers.cend())
        return nullptr;
    const QList<LocalColumn>& columns = localColumns();
    const auto column = std::find_if(columns.cbegin(), columns.cend(), [&](const LocalColumn& c) {
        return c.kind == number->first && c.column == number->second;
    });
    return column == columns.cend() ? nullptr : &*column;
}

LocalKnowledge::LocalKnowledge(Session& session, const QString& kind) {
    for (const LocalColumn& column : localColumns())
        if (column.kind == kind)
            m_columns.append(&column);
    // Several entity types may be stored in one table, so the types whose table is this kind are
    // gathered before the queue is asked.
    QStringList entityTypes;
    for (const EntityTable& entry : entityTables())
        if (entry.table->actualTableName() == kind)
            entityTypes.append(entry.entityType);
    m_changesOut = SyncQueueDao::entitiesWithChangesOut(session, entityTypes);
    // For orders this finds the sales named under "original_order_id" by refunds still out. The
    // sets are united because more than one kind of change may set the same column.
    for (const LocalColumn* column : m_columns)
        for (const SettingChange& change : column->setBy)
            m_setByChangesOut[column].unite(
                SyncQueueDao::entitiesNamedByChangesOut(session, change.entityType, change.key));
}

int LocalKnowledge::updateColumns(Session& session, const QString& tableName, const JsonValue& item,
                                  const QString& localId,
                                  const QList<QPair<QString, SqlValue>>& values) const {
    const bool changeOut = m_changesOut.contains(localId);
    QStringList assignments;
    SqlArgs args;
    for (const auto& [name, value] : values) {
        // Leaving out the flag keeps the row marked as it was; the server's answer does not yet
        // hold the change that is still out.
        if (changeOut && name == QLatin1String("synced"))
            continue;
        const auto local = std::find_if(m_columns.cbegin(), m_columns.cend(),
                                        [&](const LocalColumn* c) { return c->column == name; });
        // The refund sets are asked per column: with a refund out, a pulled order keeps its
        // `order_status`, while its other columns and `synced` are written unless the order has a
        // change of its own out. A column without `setBy` finds an empty set here.
        if (local != m_columns.cend() &&
            mustKeep(**local, item, changeOut || m_setByChangesOut.value(*local).contains(localId),
                     value))
            continue;
        // Names from the table's own definition.
        assignments.append(QLatin1Char('"') + name + QStringLiteral("\" = ?"));
        args.append(value);
    }
    // The id goes last, since its placeholder stands in the WHERE clause after those of the
    // assignments.
    args.append(localId);
    // With every pulled column kept there is nothing to set, and an UPDATE with an empty SET is
    // not valid SQL. Counting the row instead still tells the caller whether it exists.
    if (assignments.isEmpty())
        return int(sqlToInteger(session.scalar(
            QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE id = ?").arg(tableName), {localId})));
    return session.customUpdate(QStringLiteral("UPDATE \"%1\" SET %2 WHERE id = ?")
                                    .arg(tableName, assignments.join(QStringLiteral(", "))),
                                args, {tableName});
}
