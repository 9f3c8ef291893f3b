/*
 * Puts small rows straight into a test's database through the Session it is given and hands back
 * the new row's local id, so that one call's result can be the next one's reference. A stock
 * take's id goes into stockTakeItem, and a contact's can be the supplier of purchaseOrder. Apart
 * from ids, times and what the caller passes, the values are fixed, so two rows of a kind share
 * their name or number and differ by id. columnText reads a stored value back for a check.
 */
#pragma once

#include "core/db/app_database.h"

#include <QUuid>

// Local records for the sync tests, with a local identifier and, when given,
// the server's identifier.
namespace sync_records {

inline QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Typed in full, so that it also fits where a template deduces the type and a bare std::nullopt
// would give std::nullopt_t.
inline std::optional<QString> none() {
    return std::nullopt;
}

inline QString brand(Session& s, const std::optional<QString>& serverId = {}) {
    const QString id = newId();
    auto row = BrandsCompanion::insert(id, "Brand");
    row.serverId = serverId;
    s.insert(Brand::table(), row);
    return id;
}

inline QString contact(Session& s, const std::optional<QString>& serverId = {}) {
    const QString id = newId();
    auto row = ContactsCompanion::insert(id, "Customer");
    row.serverId = serverId;
    s.insert(Contact::table(), row);
    return id;
}

inline QString product(Session& s, const std::optional<QString>& serverId = {}) {
    const QString id = newId();
    auto row = ProductsCompanion::insert(id, "Tea", 5.0);
    row.serverId = serverId;
    s.insert(Product::table(), row);
    return id;
}

inline QString account(Session& s, const std::optional<QString>& serverId = {}) {
    const QString id = newId();
    auto row = AccountsCompanion::insert(id, "1100", "Cash", "asset", "debit");
    row.serverId = serverId;
    s.insert(Account::table(), row);
    return id;
}

inline QString category(Session& s, const std::optional<QString>& serverId = {}) {
    const QString id = newId();
    auto row = CategoriesCompanion::insert(id, "Drinks");
    row.serverId = serverId;
    s.insert(Category::table(), row);
    return id;
}

inline QString stockTake(Session& s, const std::optional<QString>& serverId = {}) {
    const QString id = newId();
    auto row = StockTakesCompanion::insert(id, "ST-1", QDateTime::currentDateTime());
    row.serverId = serverId;
    s.insert(StockTake::table(), row);
    return id;
}

// Both ids are written as given, with no look-up here. The name "Tea" repeats the one product()
// stores.
inline QString stockTakeItem(Session& s, const QString& stockTakeId, const QString& productId) {
    const QString id = newId();
    s.insert(StockTakeItem::table(),
             StockTakeItemsCompanion::insert(id, stockTakeId, productId, "Tea", 3.0));
    return id;
}

inline QString purchaseOrder(Session& s, const QString& supplierId, int lines = 0,
                             const std::optional<QString>& serverId = {}) {
    const QString id = newId();
    auto row =
        PurchaseOrdersCompanion::insert(id, "PO-1", supplierId, QDateTime::currentDateTime());
    row.serverId = serverId;
    // The order goes in before its items, which refer to it by id. With lines = 2 this makes three
    // inserts; with 0 the loop adds nothing.
    s.insert(PurchaseOrder::table(), row);
    for (int i = 0; i < lines; ++i) {
        PurchaseOrderItemsCompanion line;
        line.id = newId();
        line.purchaseOrderId = id;
        // A fixed product id for which no product is inserted here; a test that needs the product
        // itself must add it.
        line.productId = QStringLiteral("p");
        line.quantity = 1.0;
        line.unitPrice = 1.0;
        line.total = 1.0;
        s.insert(PurchaseOrderItem::table(), line);
    }
    return id;
}

inline QString voucher(Session& s, const std::optional<QString>& serverId = {}) {
    const QString id = newId();
    auto row = VouchersCompanion::insert(id, "V-1", "receipt", QDateTime::currentDateTime());
    row.serverId = serverId;
    s.insert(Voucher::table(), row);
    return id;
}

inline QString employeeSalary(Session& s) {
    const QString id = newId();
    s.insert(EmployeeSalary::table(), EmployeeSalariesCompanion::insert(id, "c", 100.0));
    return id;
}

// One column of one row, as text ("" for NULL).
inline QString columnText(Session& s, const TableInfo& table, const QString& column,
                          const QString& id, const QString& keyColumn = QStringLiteral("id")) {
    // An SQL parameter can stand for a value but not for a name, so table and columns are put into
    // the text in double quotes and only `id` is bound.
    const auto rows =
        s.customSelect(QStringLiteral("SELECT \"%1\" AS v FROM \"%2\" WHERE \"%3\" = ?")
                           .arg(column, table.actualTableName(), keyColumn),
                       {id});
    // Another keyColumn can match several rows: values "a" and "b" come back as "a,b", in no set
    // order as the query has no ORDER BY. No row at all gives "", the same as one NULL.
    QStringList values;
    for (const auto& row : rows)
        values << row.text(QStringLiteral("v"));
    return values.join(QLatin1Char(','));
}

} // namespace sync_records
