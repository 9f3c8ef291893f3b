/*
 * Checks the schema of a new database file: which tables it holds and in what order, how their
 * defaults are written, and how every table behaves when rows are inserted, refused and read back.
 * TableCheck holds the checks themselves and reaches a table only through virtual operations;
 * TypedTableCheck supplies these for one pair of row and change-set types, and tableCase builds
 * it. allTables keeps one such check per table in a list built once, and the test slots refer to a
 * table by its index in that list. The index travels from addTableRows through the QtTest data row
 * to fetchedTable, which gives back the check to run. Each check opens a temporary file of its
 * own, so no state passes from one table to the next.
 */
#include "core/db/app_database.h"
#include "support/db_test_support.h"
#include "support/raw_sqlite.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <functional>
#include <memory>

// The checks every table must pass, run over all tables of a new file: one
// data row per table, a generic check over its definition.

namespace {

using Defaults = QHash<QString, QString>; // SQL name -> expected text; "now" for the insert time

// Only declared, not defined: a required column of a type with no specialization below stops the
// build instead of getting an arbitrary value. The argument is the member's place among the
// required columns, so neighbours of one type get different samples.
template <class T> T sample(int i);
// Place 0 gives "value 0" and place 1 "value 1", so two text columns written in each other's place
// do not compare equal.
template <> QString sample<QString>(int i) {
    return QStringLiteral("value %1").arg(i);
}
// Starts at 100, which keeps a given integer apart from the small numbers used as defaults, such
// as 0, 1, 2 and 60.
template <> qint64 sample<qint64>(int i) {
    return 100 + i;
}
// A quarter is exact in binary, so 2.25, 3.25 and so on are stored and read back without rounding
// and can be compared for equality.
template <> double sample<double>(int i) {
    return 2.25 + i;
}
// Whole seconds, one day apart: place 3 gives 1700000000 + 259200 = 1700259200. A sample with
// milliseconds would not survive a column that keeps seconds. The cast makes the multiplication 64
// bits wide.
template <> QDateTime sample<QDateTime>(int i) {
    return QDateTime::fromSecsSinceEpoch(1700000000 + qint64(i) * 86400);
}

// The text is compared whole with the exception's message, so the space before the first line
// break and the bullet of each line count. One line is written per field, in the order given,
// which must be the order in which the insert reports them.
QString refusalMessage(const QString& companionText, const QStringList& missingFields) {
    QString message = QStringLiteral("Sorry, ") + companionText +
                      QStringLiteral(" cannot be used for that because: \n");
    for (const QString& field : missingFields)
        message += QStringLiteral("• ") + field +
                   QStringLiteral(": This value was required, but isn't present\n");
    return message;
}

// The checks, written once. What depends on a table's row and change-set
// types is the handful of small operations below, which TypedTableCheck
// gives for each table; the checks themselves read rows through the
// generic column interface.
class TableCheck {
public:
    // A change set of the table: the required columns only, nothing, or the
    // required columns but the k-th.
    struct Which {
        // A Which made with empty braces means the required columns, which is why the checks pass
        // {} for an ordinary insert. k is read for the kind missing alone.
        enum Kind { required, empty, missing } kind = required;
        int k = 0;
    };

    virtual ~TableCheck() = default;
    virtual const TableInfo& info() const = 0;
    // Checks must not outlive the table definitions they describe.
    virtual QString rowClass() const = 0;
    // The change set's text is expected to start with this name and an opening bracket, as the
    // row's text is with rowClass.
    virtual QString companionClass() const = 0;
    // Keyed by the column's SQL name, with the value as fieldText prints it. A column that is
    // neither given, auto-increment nor listed here is expected to read back as null.
    virtual const Defaults& defaults() const = 0;
    // The upper bound for k: refusesMissingRequired leaves out each required column in turn, from
    // 0 to this number less one.
    virtual int requiredCount() const = 0;
    virtual QString companionText(Which which) const = 0;
    // The text of the change set the table's insert form makes from the samples.
    virtual QString viaInsertText() const = 0;
    // SQL names in the order of the definition's columns; the checks compare this list with the
    // definition and also use a position in it as k.
    virtual QStringList presentColumns(Which which) const = 0;
    // The present value of each column of the change set; none where absent.
    virtual QList<std::optional<FieldValue>> companionFields(Which which) const = 0;
    // The task's result is the id of the new row, which neverReusesIds compares between inserts
    // and with the stored first column.
    virtual QCoro::Task<qint64> insert(AppDatabase& db, Which which) const = 0;
    // A stored row, read as the table's row type: its fields and its text.
    virtual QList<FieldValue> fieldsOf(const ResultRow& row) const = 0;
    virtual QString rowText(const ResultRow& row) const = 0;

    // Inserts a row with the required columns alone, sees it arrive through a watch opened on the
    // empty table, and compares each column with the given sample or the default listed for it.
    // The comparisons before the file is opened make sure that the test's own lists agree with the
    // definition.
    void readsBackDefaults() const {
        const TableInfo& table = info();
        // The insert form takes exactly the columns the definition requires.
        QCOMPARE(viaInsertText(), companionText({}));
        // A required column left out of the member list, or members in another order than the
        // columns, shows here and not as a puzzling difference further down.
        QCOMPARE(presentColumns({}), definitionRequired());
        // The loop over the columns below looks up only names the table has, so an entry under a
        // misspelled name would otherwise never be noticed by its own name.
        for (auto it = defaults().cbegin(); it != defaults().cend(); ++it)
            QVERIFY2(table.column(it.key()), qPrintable(it.key()));

        TempDatabaseFile file;
        AppDatabase db(file.path());
        // The watch starts before the insert and must first deliver an empty result. The later row
        // therefore has to come from the watch reading again after the write to the table it
        // names.
        auto watch = db.watchCustom(selectAll(), {}, {table.actualTableName()});
        QSignalSpy changed(watch.get(), &WatchBase::changed);
        QVERIFY(changed.wait(kTestWaitMs));
        QCOMPARE(watch->value()->size(), 0);

        // The database keeps whole seconds, so the clock is read in whole seconds too, on both
        // sides of the insert. A row written at 10.9 s is stored as 10, and the time before it
        // also reads 10, so the inclusive range below holds.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        await(insert(db, {}));
        const qint64 after = QDateTime::currentSecsSinceEpoch();
        // The insert's end does not say that the watch has read again, hence the wait for its
        // value and not a direct comparison.
        QVERIFY(waitUntil([&] { return watch->value()->size() == 1; }));

        const ResultRow& row = watch->value()->front();
        QVERIFY(rowText(row).startsWith(rowClass() + '('));
        // fields and given both follow the order of the table's column definitions, and the loop
        // pairs them with columns() by index. The three must keep one order, or a value is held
        // against another column's default.
        const QList<FieldValue> fields = fieldsOf(row);
        const QList<std::optional<FieldValue>> given = companionFields({});
        for (qsizetype i = 0; i < table.columns().size(); ++i) {
            const ColumnInfo& column = *table.columns().at(i);
            const FieldValue& actual = fields.at(i);
            // Given values come first, because a required column has no default to look up. What
            // is left is either numbered by the database, stamped with the insert time, or a fixed
            // default.
            if (given.at(i)) {
                QVERIFY2(db_detail::fieldsEqual(actual, *given.at(i)), qPrintable(column.sqlName));
            } else if (column.autoIncrement) {
                // The number itself is the database's choice, so only its being set is asked for.
                QVERIFY(std::get<qint64>(actual) > 0);
            } else if (defaults().value(column.sqlName) == QStringLiteral("now")) {
                const qint64 stored = std::get<QDateTime>(actual).toSecsSinceEpoch();
                QVERIFY2(stored >= before && stored <= after, qPrintable(column.sqlName));
            } else {
                // Compared as text, which also tells the types apart: a real zero prints as "0.0",
                // an integer zero as "0". For a column without an entry the expected text is
                // "null".
                QCOMPARE(db_detail::fieldText(actual),
                         defaults().value(column.sqlName, QStringLiteral("null")));
            }
        }
    }

    // Tries an insert with nothing set and then one for each required column left out, and expects
    // each to be refused with a message naming exactly the missing fields.
    void refusesMissingRequired() const {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        QStringList fields;
        // The messages name a column by its field name, not its SQL name, so the names are
        // translated here. The order stays that of the columns, which lets k below index this list
        // and the member list alike.
        for (const QString& name : presentColumns({}))
            fields.append(info().column(name)->fieldName);

        QVERIFY(companionText({Which::empty}).startsWith(companionClass() + '('));
        expectRefusal(db, {Which::empty}, fields);
        // For a table requiring an id and a name, k = 0 leaves out the id and k = 1 the name; each
        // time the message must hold one line, for that field alone.
        for (int k = 0; k < requiredCount(); ++k)
            expectRefusal(db, {Which::missing, k}, {fields.at(k)});
        // A refusal must also leave nothing behind: after all the attempts the table is still
        // empty.
        QCOMPARE(await(db.customSelect(QStringLiteral("SELECT count(*) AS n FROM \"%1\"")
                                           .arg(info().actualTableName())))
                     .front()
                     .integer(QStringLiteral("n")),
                 0);
    }

    // Stores one valid row, then writes to each boolean column directly in SQLite, past the
    // program's own types, so that it is the table's CHECK that has to refuse. For a table without
    // boolean columns nothing is tried beyond the insert.
    void checksBooleans() const {
        TempDatabaseFile file;
        {
            // The row is needed because SQLite evaluates a CHECK per row written: an UPDATE over
            // an empty table succeeds with any value. The inner scope closes this connection
            // before the raw one opens the file.
            AppDatabase db(file.path());
            await(insert(db, {}));
        }
        RawSqlite raw(file.path());
        for (const ColumnInfo* column : info().columns()) {
            if (column->type != ColumnType::Boolean)
                continue;
            // The two names fill the first two places and leave %3 open, so the same text serves
            // for the refused value and the accepted one.
            const QString update = QStringLiteral("UPDATE \"%1\" SET \"%2\" = %3")
                                       .arg(info().actualTableName(), column->sqlName);
            QVERIFY2(!raw.exec(update.arg(2)), qPrintable(column->sqlName));
            // An unknown table or column would make the statement fail as well, so the reason for
            // the failure is checked too.
            QVERIFY2(raw.lastError().contains(QStringLiteral("CHECK constraint failed")),
                     qPrintable(raw.lastError()));
            QVERIFY2(raw.exec(update.arg(0)), qPrintable(raw.lastError()));
        }
    }

    // SQLite's plain rowid is one more than the largest present, so an emptied table would start
    // at 1 again. With AUTOINCREMENT the highest id ever given is remembered: after ids 1 and 2
    // are deleted the next is 3, which is what the last comparison of ids asks for.
    void neverReusesIds() const {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const qint64 first = await(insert(db, {}));
        const qint64 second = await(insert(db, {}));
        QVERIFY(second > first);
        // Both rows must really go, the one with the highest id included; otherwise the third id
        // would be larger even without AUTOINCREMENT.
        QCOMPARE(await(db.customUpdate(
                     QStringLiteral("DELETE FROM \"%1\"").arg(info().actualTableName()), {},
                     {info().actualTableName()})),
                 2);
        const qint64 third = await(insert(db, {}));
        QVERIFY(third > second);
        const auto rows = await(db.customSelect(selectAll()));
        QCOMPARE(rows.size(), 1);
        // Relies on the id being the table's first column and on its reading back as a 64-bit
        // integer, the same type the insert returns.
        QCOMPARE(fieldsOf(rows.front()).front(), FieldValue(third));
    }

private:
    // The columns come from the definition's own list, so the result holds what the table's map
    // needs to build a typed row.
    QString selectAll() const {
        return QStringLiteral("SELECT %1 FROM \"%2\"")
            .arg(info().selectList(), info().actualTableName());
    }
    // Read from the definition alone, independently of the members the test names, so that the two
    // can be held against each other.
    QStringList definitionRequired() const {
        QStringList names;
        for (const ColumnInfo* column : info().columns())
            if (column->required())
                names.append(column->sqlName);
        return names;
    }
    // Expects the insert to throw InvalidDataException with the full message, which quotes the
    // change set's text. An exception of another type is not caught here and fails the test.
    void expectRefusal(AppDatabase& db, Which which, const QStringList& missing) const {
        try {
            // The call and the wait both stand inside the try, so the refusal is caught whether it
            // comes from making the task or from awaiting it.
            await(insert(db, which));
            QFAIL("the insert was not refused");
        } catch (const InvalidDataException& e) {
            QCOMPARE(e.message(), refusalMessage(companionText(which), missing));
        }
    }
};

// `members` are the table's required columns, in column order.
template <class Row, class C, class... T> class TypedTableCheck final : public TableCheck {
public:
    // The member pointers fix T for each required column. Since those types differ, each pointer
    // is wrapped in a function that sets its member to absent; this gives a list that can be
    // indexed by k at run time, which a parameter pack cannot.
    TypedTableCheck(const Table<Row, C>& table, QString rowClass, QString companionClass,
                    Defaults defaults, Value<T> C::*... members)
        : m_table(table)
        , m_rowClass(std::move(rowClass))
        , m_companionClass(std::move(companionClass))
        , m_defaults(std::move(defaults))
        , m_clearers{[members](C& c) { c.*members = Value<T>::absent(); }...} {
        // Called at once, only to obtain the positions 0, 1, 2 and so on as a pack running beside
        // the members, so that each member gets the sample of its own place.
        [&]<size_t... I>(std::index_sequence<I...>) {
            ((m_required.*members = sample<T>(int(I))), ...);
            // Takes the same samples by position that were just assigned by member. The two change
            // sets print alike only if insert puts each argument into the column at that place;
            // two text arguments swapped would show as "value 1" before "value 0".
            m_viaInsert = C::insert(sample<T>(int(I))...);
        }
        (std::index_sequence_for<T...>{});
    }

    const TableInfo& info() const override { return m_table; }
    QString rowClass() const override { return m_rowClass; }
    QString companionClass() const override { return m_companionClass; }
    const Defaults& defaults() const override { return m_defaults; }
    // One clearer exists per member given to the constructor, so their number is that of the
    // required columns.
    int requiredCount() const override { return int(m_clearers.size()); }
    QString companionText(Which which) const override { return m_table.toString(of(which)); }
    QString viaInsertText() const override { return m_table.toString(m_viaInsert); }
    // An absent column among the names from toColumns would make this list differ from the
    // definition's required columns, so readsBackDefaults also tests that absent ones are left
    // out.
    QStringList presentColumns(Which which) const override {
        QStringList names;
        for (const auto& [name, value] : m_table.toColumns(of(which)))
            names.append(name);
        return names;
    }
    // Has an entry for every column, absent ones included, so that its positions match those of
    // fieldsOf. The value is asked for only where isPresent says there is one.
    QList<std::optional<FieldValue>> companionFields(Which which) const override {
        const C c = of(which);
        QList<std::optional<FieldValue>> fields;
        for (const auto& def : m_table.columnDefs())
            fields.append(def->isPresent(c) ? std::optional(def->companionField(c)) : std::nullopt);
        return fields;
    }
    QCoro::Task<qint64> insert(AppDatabase& db, Which which) const override {
        return db.insert(m_table, of(which));
    }
    // Goes through the table's map to the typed row and back out through the column definitions,
    // so the comparison covers the typed reading and not just the stored value.
    QList<FieldValue> fieldsOf(const ResultRow& result) const override {
        const Row row = m_table.map(result);
        QList<FieldValue> fields;
        for (const auto& def : m_table.columnDefs())
            fields.append(def->field(row));
        return fields;
    }
    QString rowText(const ResultRow& result) const override {
        return m_table.map(result).toString();
    }

private:
    // Makes a fresh copy for each call, so clearing a column never touches the shared m_required.
    // For missing, k must be at least 0 and below requiredCount(), as the index is not checked.
    C of(Which which) const {
        switch (which.kind) {
        case Which::required:
            return m_required;
        case Which::empty:
            return C{};
        case Which::missing:
            break;
        }
        C incomplete = m_required;
        m_clearers[size_t(which.k)](incomplete);
        return incomplete;
    }

    const Table<Row, C>& m_table;
    QString m_rowClass;
    QString m_companionClass;
    Defaults m_defaults;
    // Same order as the constructor's members, and so as the table's columns;
    // refusesMissingRequired depends on this when it pairs k with a field name.
    std::vector<std::function<void(C&)>> m_clearers;
    C m_required;
    C m_viaInsert;
};

// Deduces the row, change-set and column types from its arguments, which make_shared could not do
// for the class template, and returns the base type so that checks of different tables fit in one
// list.
template <class Row, class C, class... T>
std::shared_ptr<const TableCheck> tableCase(const Table<Row, C>& table, const char* rowClass,
                                            const char* companionClass, Defaults defaults,
                                            Value<T> C::*... members) {
    return std::make_shared<TypedTableCheck<Row, C, T...>>(table, rowClass, companionClass,
                                                           std::move(defaults), members...);
}

// Every table, in the order a new file holds them.
const QList<std::shared_ptr<const TableCheck>>& allTables() {
    // Built on the first call and then kept unchanged, so an index stored in a data row still
    // means the same table when the test runs, and references to the checks stay valid.
    static const QList<std::shared_ptr<const TableCheck>> tables = [] {
        QList<std::shared_ptr<const TableCheck>> list;
        auto add = [&list](std::shared_ptr<const TableCheck> check) { list.append(check); };
        // The texts show each column's type: quantity is a real ("0.0"), reorder_level an integer
        // ("0"), active a boolean ("true"). The selling price has no entry because it is required,
        // and so stands among the members.
        add(tableCase(Product::table(), "Product", "ProductsCompanion",
                      {{"purchase_price", "0.0"},
                       {"quantity", "0.0"},
                       {"tax", "0.0"},
                       {"discount", "0.0"},
                       {"discount_type", "flat"},
                       {"product_type", "physical"},
                       {"active", "true"},
                       {"reorder_level", "0"},
                       {"has_variants", "false"},
                       {"multi_unit_enabled", "false"},
                       {"version", "1"},
                       {"synced", "false"},
                       {"created_at", "now"},
                       {"updated_at", "now"}},
                      &ProductsCompanion::id, &ProductsCompanion::name,
                      &ProductsCompanion::sellingPrice));
        // Here the selling price does have a default, unlike in products, so it is listed with the
        // defaults and is not a required member.
        add(tableCase(ProductVariant::table(), "ProductVariant", "ProductVariantsCompanion",
                      {{"selling_price", "0.0"},
                       {"purchase_price", "0.0"},
                       {"quantity", "0.0"},
                       {"tax", "0.0"},
                       {"discount", "0.0"},
                       {"discount_type", "flat"},
                       {"reorder_level", "0"},
                       {"active", "true"},
                       {"sort_order", "0"},
                       {"version", "1"},
                       {"synced", "false"},
                       {"created_at", "now"},
                       {"updated_at", "now"}},
                      &ProductVariantsCompanion::id, &ProductVariantsCompanion::productId,
                      &ProductVariantsCompanion::name));
        add(tableCase(Category::table(), "Category", "CategoriesCompanion",
                      {{"sort_order", "0"},
                       {"active", "true"},
                       {"version", "1"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &CategoriesCompanion::id, &CategoriesCompanion::name));
        add(tableCase(Contact::table(), "Contact", "ContactsCompanion",
                      {{"is_customer", "false"},
                       {"is_supplier", "false"},
                       {"is_employee", "false"},
                       {"balance", "0.0"},
                       {"version", "1"},
                       {"synced", "false"},
                       {"created_at", "now"},
                       {"updated_at", "now"}},
                      &ContactsCompanion::id, &ContactsCompanion::name));
        add(tableCase(Account::table(), "Account", "AccountsCompanion",
                      {{"is_parent", "false"},
                       {"is_system", "false"},
                       {"reconcile", "false"},
                       {"deprecated", "false"},
                       {"current_balance", "0.0"},
                       {"opening_balance", "0.0"},
                       {"active", "true"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &AccountsCompanion::id, &AccountsCompanion::code, &AccountsCompanion::name,
                      &AccountsCompanion::type, &AccountsCompanion::nature));
        add(tableCase(Order::table(), "Order", "OrdersCompanion",
                      {{"total_tax", "0.0"},
                       {"total_discount", "0.0"},
                       {"order_status", "pending"},
                       {"payment_method", "cash"},
                       {"coupon_discount", "0.0"},
                       {"paid_amount", "0.0"},
                       {"source", "pos"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &OrdersCompanion::id, &OrdersCompanion::orderAmount));
        add(tableCase(OrderItem::table(), "OrderItem", "OrderItemsCompanion",
                      {{"purchase_price", "0.0"}, {"tax", "0.0"}, {"discount", "0.0"}},
                      &OrderItemsCompanion::id, &OrderItemsCompanion::orderId,
                      &OrderItemsCompanion::productId, &OrderItemsCompanion::productName,
                      &OrderItemsCompanion::quantity, &OrderItemsCompanion::price));
        add(tableCase(Voucher::table(), "Voucher", "VouchersCompanion",
                      {{"status", "draft"},
                       {"total_amount", "0.0"},
                       {"tax_amount", "0.0"},
                       {"version", "1"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &VouchersCompanion::id, &VouchersCompanion::voucherNumber,
                      &VouchersCompanion::type, &VouchersCompanion::voucherDate));
        add(tableCase(VoucherItem::table(), "VoucherItem", "VoucherItemsCompanion",
                      {{"debit", "0.0"}, {"credit", "0.0"}}, &VoucherItemsCompanion::id,
                      &VoucherItemsCompanion::voucherId, &VoucherItemsCompanion::accountId,
                      &VoucherItemsCompanion::accountName));
        // The first entry without an id among its members. A column the database numbers itself
        // needs neither a member nor a default here: readsBackDefaults recognises it by its
        // autoIncrement flag.
        add(tableCase(SyncQueueData::table(), "SyncQueueData", "SyncQueueCompanion",
                      {{"status", "pending"},
                       {"retry_count", "0"},
                       {"priority", "1"},
                       {"idempotency_key", ""},
                       {"created_at", "now"}},
                      &SyncQueueCompanion::entityType, &SyncQueueCompanion::entityId,
                      &SyncQueueCompanion::operation, &SyncQueueCompanion::payload,
                      &SyncQueueCompanion::endpoint, &SyncQueueCompanion::method));
        add(tableCase(
            Brand::table(), "Brand", "BrandsCompanion",
            {{"active", "true"}, {"version", "1"}, {"synced", "false"}, {"created_at", "now"}},
            &BrandsCompanion::id, &BrandsCompanion::name));
        add(tableCase(
            Unit::table(), "Unit", "UnitsCompanion",
            {{"active", "true"}, {"version", "1"}, {"synced", "false"}, {"created_at", "now"}},
            &UnitsCompanion::id, &UnitsCompanion::name));
        add(tableCase(UnitConversion::table(), "UnitConversion", "UnitConversionsCompanion",
                      {{"synced", "false"}, {"created_at", "now"}},
                      &UnitConversionsCompanion::fromUnitId, &UnitConversionsCompanion::toUnitId,
                      &UnitConversionsCompanion::conversionFactor));
        add(tableCase(PurchaseOrder::table(), "PurchaseOrder", "PurchaseOrdersCompanion",
                      {{"status", "draft"},
                       {"invoice_status", "no"},
                       {"total_amount", "0.0"},
                       {"synced", "false"},
                       {"created_at", "now"},
                       {"updated_at", "now"}},
                      &PurchaseOrdersCompanion::id, &PurchaseOrdersCompanion::poNumber,
                      &PurchaseOrdersCompanion::supplierId, &PurchaseOrdersCompanion::date));
        add(tableCase(
            PurchaseOrderItem::table(), "PurchaseOrderItem", "PurchaseOrderItemsCompanion",
            {{"tax", "0.0"},
             {"discount", "0.0"},
             {"received_quantity", "0.0"},
             {"qty_invoiced", "0.0"},
             {"synced", "false"}},
            &PurchaseOrderItemsCompanion::id, &PurchaseOrderItemsCompanion::purchaseOrderId,
            &PurchaseOrderItemsCompanion::productId, &PurchaseOrderItemsCompanion::quantity,
            &PurchaseOrderItemsCompanion::unitPrice, &PurchaseOrderItemsCompanion::total));
        add(tableCase(StockTake::table(), "StockTake", "StockTakesCompanion",
                      {{"status", "draft"},
                       {"scope_type", "full"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &StockTakesCompanion::id, &StockTakesCompanion::reference,
                      &StockTakesCompanion::date));
        // The variance reads back as 0.0 although the system quantity gets a sample that is not
        // zero: it is a stored default, not a value computed from the quantities.
        add(tableCase(StockTakeItem::table(), "StockTakeItem", "StockTakeItemsCompanion",
                      {{"counted_quantity", "0.0"}, {"variance", "0.0"}, {"synced", "false"}},
                      &StockTakeItemsCompanion::id, &StockTakeItemsCompanion::stockTakeId,
                      &StockTakeItemsCompanion::productId, &StockTakeItemsCompanion::productName,
                      &StockTakeItemsCompanion::systemQuantity));
        add(tableCase(EmployeeSalary::table(), "EmployeeSalary", "EmployeeSalariesCompanion",
                      {{"allowances", "0.0"},
                       {"deductions", "0.0"},
                       {"payment_frequency", "monthly"},
                       {"active", "true"},
                       {"synced", "false"},
                       {"created_at", "now"},
                       {"updated_at", "now"}},
                      &EmployeeSalariesCompanion::id, &EmployeeSalariesCompanion::contactId,
                      &EmployeeSalariesCompanion::baseSalary));
        add(tableCase(Attendance::table(), "Attendance", "AttendancesCompanion",
                      {{"hours_worked", "0.0"}, {"synced", "false"}, {"created_at", "now"}},
                      &AttendancesCompanion::id, &AttendancesCompanion::contactId,
                      &AttendancesCompanion::date, &AttendancesCompanion::status));
        add(tableCase(Payroll::table(), "Payroll", "PayrollsCompanion",
                      {{"status", "draft"},
                       {"total_amount", "0.0"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &PayrollsCompanion::id, &PayrollsCompanion::reference,
                      &PayrollsCompanion::month, &PayrollsCompanion::year));
        add(tableCase(PayrollItem::table(), "PayrollItem", "PayrollItemsCompanion",
                      {{"allowances", "0.0"},
                       {"deductions", "0.0"},
                       {"days_worked", "0"},
                       {"days_absent", "0"},
                       {"status", "pending"},
                       {"synced", "false"}},
                      &PayrollItemsCompanion::id, &PayrollItemsCompanion::payrollId,
                      &PayrollItemsCompanion::contactId, &PayrollItemsCompanion::baseSalary,
                      &PayrollItemsCompanion::netSalary));
        // The current value is required like the purchase price, so an insert has to give both;
        // nothing fills in one from the other.
        add(tableCase(FixedAsset::table(), "FixedAsset", "FixedAssetsCompanion",
                      {{"salvage_value", "0.0"},
                       {"useful_life_months", "60"},
                       {"depreciation_method", "straight_line"},
                       {"accumulated_depreciation", "0.0"},
                       {"status", "active"},
                       {"synced", "false"},
                       {"created_at", "now"},
                       {"updated_at", "now"}},
                      &FixedAssetsCompanion::id, &FixedAssetsCompanion::name,
                      &FixedAssetsCompanion::purchaseDate, &FixedAssetsCompanion::purchasePrice,
                      &FixedAssetsCompanion::currentValue));
        add(tableCase(SalesReturn::table(), "SalesReturn", "SalesReturnsCompanion",
                      {{"status", "draft"},
                       {"total_amount", "0.0"},
                       {"tax_amount", "0.0"},
                       {"refund_method", "cash"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &SalesReturnsCompanion::id, &SalesReturnsCompanion::returnNumber,
                      &SalesReturnsCompanion::returnDate));
        add(tableCase(SalesReturnItem::table(), "SalesReturnItem", "SalesReturnItemsCompanion",
                      {{"purchase_price", "0.0"}, {"tax", "0.0"}, {"discount", "0.0"}},
                      &SalesReturnItemsCompanion::id, &SalesReturnItemsCompanion::salesReturnId,
                      &SalesReturnItemsCompanion::productId,
                      &SalesReturnItemsCompanion::productName, &SalesReturnItemsCompanion::quantity,
                      &SalesReturnItemsCompanion::unitPrice, &SalesReturnItemsCompanion::total));
        add(tableCase(PurchaseReturn::table(), "PurchaseReturn", "PurchaseReturnsCompanion",
                      {{"status", "draft"},
                       {"total_amount", "0.0"},
                       {"tax_amount", "0.0"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &PurchaseReturnsCompanion::id, &PurchaseReturnsCompanion::returnNumber,
                      &PurchaseReturnsCompanion::returnDate));
        add(tableCase(
            PurchaseReturnItem::table(), "PurchaseReturnItem", "PurchaseReturnItemsCompanion",
            {{"tax", "0.0"}, {"discount", "0.0"}}, &PurchaseReturnItemsCompanion::id,
            &PurchaseReturnItemsCompanion::purchaseReturnId,
            &PurchaseReturnItemsCompanion::productId, &PurchaseReturnItemsCompanion::productName,
            &PurchaseReturnItemsCompanion::quantity, &PurchaseReturnItemsCompanion::unitPrice,
            &PurchaseReturnItemsCompanion::total));
        add(tableCase(AdminRole::table(), "AdminRole", "AdminRolesCompanion",
                      {{"modules", "[]"},
                       {"active", "true"},
                       {"is_system", "false"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &AdminRolesCompanion::id, &AdminRolesCompanion::name));
        // The flag's column is is_active here, where products and categories have active. Keys
        // must follow each table's SQL names, which the lookup at the start of readsBackDefaults
        // verifies.
        add(tableCase(SubscriptionType::table(), "SubscriptionType", "SubscriptionTypesCompanion",
                      {{"default_amount", "0.0"},
                       {"default_billing_cycle", "monthly"},
                       {"is_active", "true"},
                       {"sort_order", "0"},
                       {"synced", "false"},
                       {"created_at", "now"},
                       {"updated_at", "now"}},
                      &SubscriptionTypesCompanion::id, &SubscriptionTypesCompanion::name));
        add(tableCase(
            CustomerSubscription::table(), "CustomerSubscription", "CustomerSubscriptionsCompanion",
            {{"billing_cycle", "monthly"},
             {"status", "active"},
             {"auto_renew", "true"},
             {"total_billed", "0.0"},
             {"total_paid", "0.0"},
             {"synced", "false"},
             {"created_at", "now"},
             {"updated_at", "now"}},
            &CustomerSubscriptionsCompanion::id,
            &CustomerSubscriptionsCompanion::subscriptionNumber,
            &CustomerSubscriptionsCompanion::subscriptionTypeId,
            &CustomerSubscriptionsCompanion::contactId, &CustomerSubscriptionsCompanion::amount,
            &CustomerSubscriptionsCompanion::startDate,
            &CustomerSubscriptionsCompanion::nextBillingDate));
        add(tableCase(
            SubscriptionInvoice::table(), "SubscriptionInvoice", "SubscriptionInvoicesCompanion",
            {{"status", "pending"}, {"synced", "false"}, {"created_at", "now"}},
            &SubscriptionInvoicesCompanion::id, &SubscriptionInvoicesCompanion::invoiceNumber,
            &SubscriptionInvoicesCompanion::subscriptionId,
            &SubscriptionInvoicesCompanion::billingDate, &SubscriptionInvoicesCompanion::dueDate,
            &SubscriptionInvoicesCompanion::amount));
        // The name has a default in this table, so the members are the id, the code and the symbol
        // only.
        add(tableCase(Currency::table(), "Currency", "CurrenciesCompanion",
                      {{"name", ""},
                       {"exchange_rate", "1.0"},
                       {"is_base", "false"},
                       {"decimal_places", "2"},
                       {"country", ""},
                       {"active", "true"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &CurrenciesCompanion::id, &CurrenciesCompanion::currencyCode,
                      &CurrenciesCompanion::currencySymbol));
        // Two times with different sources: the original creation time must be given by the
        // caller, while archived_at is stamped at the insert.
        add(tableCase(SyncArchiveData::table(), "SyncArchiveData", "SyncArchiveCompanion",
                      {{"retry_count", "0"}, {"error_code", ""}, {"archived_at", "now"}},
                      &SyncArchiveCompanion::entityType, &SyncArchiveCompanion::entityId,
                      &SyncArchiveCompanion::operation, &SyncArchiveCompanion::payload,
                      &SyncArchiveCompanion::endpoint, &SyncArchiveCompanion::method,
                      &SyncArchiveCompanion::originalCreatedAt));
        add(tableCase(
            GoodsReceivedNote::table(), "GoodsReceivedNote", "GoodsReceivedNotesCompanion",
            {{"status", "draft"},
             {"synced", "false"},
             {"created_at", "now"},
             {"updated_at", "now"}},
            &GoodsReceivedNotesCompanion::id, &GoodsReceivedNotesCompanion::grnNumber,
            &GoodsReceivedNotesCompanion::purchaseOrderId, &GoodsReceivedNotesCompanion::supplierId,
            &GoodsReceivedNotesCompanion::receivedDate));
        // The rejected quantity is an integer, "0", unlike the received quantity of purchase order
        // items, which is a real and prints as "0.0".
        add(tableCase(GoodsReceivedNoteItem::table(), "GoodsReceivedNoteItem",
                      "GoodsReceivedNoteItemsCompanion",
                      {{"quantity_rejected", "0"}, {"synced", "false"}},
                      &GoodsReceivedNoteItemsCompanion::id,
                      &GoodsReceivedNoteItemsCompanion::goodsReceivedNoteId,
                      &GoodsReceivedNoteItemsCompanion::productId,
                      &GoodsReceivedNoteItemsCompanion::quantityReceived));
        add(tableCase(TaxConfiguration::table(), "TaxConfiguration", "TaxConfigurationsCompanion",
                      {{"type", "vat"},
                       {"rate", "0.0"},
                       {"scope", "all"},
                       {"is_default", "false"},
                       {"is_active", "true"},
                       {"is_inclusive", "false"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &TaxConfigurationsCompanion::id, &TaxConfigurationsCompanion::name));
        // The name comes before the code, while accounts have the code first. The members follow
        // each table's own column order, on which both C::insert and the index k depend.
        add(tableCase(CostCenter::table(), "CostCenter", "CostCentersCompanion",
                      {{"type", "cost_center"},
                       {"is_active", "true"},
                       {"sort_order", "0"},
                       {"synced", "false"},
                       {"created_at", "now"}},
                      &CostCentersCompanion::id, &CostCentersCompanion::name,
                      &CostCentersCompanion::code));
        return list;
    }();
    return tables;
}

// Written out by hand as the one reference for the definitions, the list of checks and the tables
// in the file. A new table has to be entered here and in allTables at the same place, or
// newFileHasEveryTableInOrder fails.
const QStringList fixedOrder = {
    "products",
    "product_variants",
    "categories",
    "contacts",
    "accounts",
    "orders",
    "order_items",
    "vouchers",
    "voucher_items",
    "sync_queue",
    "brands",
    "units",
    "unit_conversions",
    "purchase_orders",
    "purchase_order_items",
    "stock_takes",
    "stock_take_items",
    "employee_salaries",
    "attendances",
    "payrolls",
    "payroll_items",
    "fixed_assets",
    "sales_returns",
    "sales_return_items",
    "purchase_returns",
    "purchase_return_items",
    "admin_roles",
    "subscription_types",
    "customer_subscriptions",
    "subscription_invoices",
    "currencies",
    "sync_archive",
    "goods_received_notes",
    "goods_received_note_items",
    "tax_configurations",
    "cost_centers",
};

// Gives each data row the table's SQL name, so a failure names its table, and stores only the
// index, since the check itself would need a registered meta type to travel in a data row.
void addTableRows(bool autoIncrementOnly = false) {
    QTest::addColumn<int>("index");
    for (int i = 0; i < allTables().size(); ++i) {
        const TableInfo& info = allTables().at(i)->info();
        if (autoIncrementOnly && info.hasRowid())
            continue;
        QTest::newRow(qPrintable(info.actualTableName())) << i;
    }
}

// Works only inside a test slot whose data slot called addTableRows: QFETCH looks up the column by
// the name "index" and the type int, and both must match what was added there.
const TableCheck& fetchedTable() {
    QFETCH(int, index);
    return *allTables().at(index);
}

} // namespace

// QtTest calls a slot ending in _data first and then runs the slot of the same name once per row
// it added, here once per table. The two slots without such a partner look at the schema as a
// whole.
class TestSchemaTables : public QObject {
    Q_OBJECT

private slots:
    // Holds three lists against the same order: the definitions the database declares, the checks
    // of this file and the tables really created. The second comparison is what keeps a table from
    // being added without the generic checks being run on it.
    void newFileHasEveryTableInOrder() {
        QStringList definitions;
        for (const TableInfo* table : AppDatabase::allSchemaEntities())
            definitions.append(table->actualTableName());
        QCOMPARE(definitions, fixedOrder);
        QStringList checked;
        for (const auto& check : allTables())
            checked.append(check->info().actualTableName());
        QCOMPARE(checked, fixedOrder);

        TempDatabaseFile file;
        {
            // The awaited query can return only once the database is open and its tables exist.
            // Leaving the scope then closes the connection, so the raw one reads a finished file.
            AppDatabase db(file.path());
            QCOMPARE(await(db.select(db.products())).size(), 0);
        }
        RawSqlite raw(file.path());
        QCOMPARE(raw.tableNames(), fixedOrder);
        QCOMPARE(raw.userVersion(), AppDatabase::schemaVersion);
    }

    // A default is written as a literal of its column's type: a real with a
    // decimal point, an integer plainly, a text quoted.
    void defaultsAreTypedLiterals() {
        TempDatabaseFile file;
        {
            AppDatabase db(file.path());
            await(db.customSelect("SELECT 1"));
        }
        RawSqlite raw(file.path());
        // The whole text must match, so "0" is not accepted for a real nor "0.0" for an integer.
        // The text pattern asks for the quotes because SQLite reports a default as the SQL it was
        // written in, not as its value.
        const QRegularExpression real(QStringLiteral(R"(^-?\d+\.\d+$)"));
        const QRegularExpression integer(QStringLiteral(R"(^-?\d+$)"));
        const QRegularExpression text(QStringLiteral(R"(^'.*'$)"));
        for (const TableInfo* table : AppDatabase::allSchemaEntities()) {
            // Name and default are joined into one text per column, as in "tax=0.0". The ifnull is
            // needed because joining with NULL gives NULL in SQLite, and a column without a
            // default would lose its name as well.
            const QString pragma =
                QStringLiteral(
                    "SELECT name || '=' || ifnull(dflt_value, '') FROM pragma_table_info('%1')")
                    .arg(table->actualTableName());
            for (const QString& entry : raw.column(pragma)) {
                const QString name = entry.section('=', 0, 0);
                // Takes everything after the first equals sign, so a default that contains one
                // itself stays whole.
                const QString value = entry.section('=', 1);
                const ColumnInfo* column = table->column(name);
                // The file must not hold a column the definition does not know; the check also
                // guards the pointer used just below.
                QVERIFY2(column, qPrintable(entry));
                // The agreement is wanted both ways: where the definition has no default, the file
                // must not have one either.
                if (!column->defaultSql) {
                    QVERIFY2(value.isEmpty(), qPrintable(table->actualTableName() + '.' + entry));
                    continue;
                }
                const QString where = table->actualTableName() + '.' + entry;
                switch (column->type) {
                case ColumnType::Real:
                    QVERIFY2(real.match(value).hasMatch(), qPrintable(where));
                    break;
                case ColumnType::Integer:
                // SQLite has no boolean type of its own, so a boolean's default is an integer
                // literal too.
                case ColumnType::Boolean:
                    QVERIFY2(integer.match(value).hasMatch(), qPrintable(where));
                    break;
                case ColumnType::Text:
                    QVERIFY2(text.match(value).hasMatch(), qPrintable(where));
                    break;
                case ColumnType::DateTime:
                    // This is the default the tests elsewhere call "now". strftime returns text,
                    // so the cast is what makes the stored value an integer number of seconds
                    // since 1970.
                    QCOMPARE(value,
                             QStringLiteral("CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)"));
                    break;
                }
            }
        }
    }

    // One row per table, so a table that fails does not keep the others from being checked.
    void requiredOnlyInsertReadsBackEveryDefault_data() { addTableRows(); }
    void requiredOnlyInsertReadsBackEveryDefault() { fetchedTable().readsBackDefaults(); }

    void missingRequiredColumnIsRefusedByName_data() { addTableRows(); }
    void missingRequiredColumnIsRefusedByName() { fetchedTable().refusesMissingRequired(); }

    void booleanColumnsHoldOnlyZeroOrOne_data() { addTableRows(); }
    void booleanColumnsHoldOnlyZeroOrOne() { fetchedTable().checksBooleans(); }

    void autoIncrementIdsAreNeverReused_data() { addTableRows(true); }
    void autoIncrementIdsAreNeverReused() { fetchedTable().neverReusesIds(); }
};

// The test class is defined in a source file and not in a header, so its meta-object code has to
// be included below; without it QtTest could not find the slots.
LUMORA_TEST_GUILESS_MAIN(TestSchemaTables)
#include "tst_schema_tables.moc"
