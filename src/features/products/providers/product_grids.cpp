/*
 * Backs the two product grids, one for entering new products and one for editing stored ones. Rows
 * hold cell texts; they are first parsed into typed values or a problem naming the column, and
 * only then written in one database transaction, with one outcome per row in the order given. An
 * edit row is compared with texts rebuilt from its own product, which decides both whether it is
 * dirty and which figures are written. The rest picks the visible columns, stores that choice as
 * JSON, filters by stock and reads the reference lists.
 */
#include "features/products/providers/product_grids.h"

#include "core/db/database.h"
#include "core/utils/form_text.h"
#include "core/utils/number_parser.h"
#include "features/products/data/product_repository.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <exception>

namespace {

// These keys serve the column lists, the stored column choice and the row problems alike, so a
// renamed key would no longer match choices stored earlier.
const QString colName = QStringLiteral("name");
const QString colNameAr = QStringLiteral("nameAr");
const QString colCode = QStringLiteral("code");
const QString colSellingPrice = QStringLiteral("sellingPrice");
const QString colPurchasePrice = QStringLiteral("purchasePrice");
const QString colQuantity = QStringLiteral("quantity");
const QString colTax = QStringLiteral("tax");
const QString colDiscount = QStringLiteral("discount");

RowProblem gridProblem(RowProblem::Kind kind, const QString& column, const QString& error = {}) {
    return RowProblem{.kind = kind, .column = column, .error = error};
}

// An optional figure of a new row: empty counts as 0.
std::optional<double> entryFigure(const QString& text) {
    // None is kept for text the parser refuses, so the caller can tell a bad cell from an empty
    // one.
    if (text.trimmed().isEmpty())
        return 0.0;
    return parseUserNumber(text);
}

// The values of a new row, or why it is left out.
struct PreparedEntry {
    // A checked row has exactly one of the two. Both are empty for a blank row, which is only a
    // placeholder.
    std::optional<NewProduct> product;
    std::optional<RowProblem> problem;
};

// Reports the first problem only, checking the name, then the selling price, then the other
// figures. An empty mandatory cell is missing, an unreadable one refused: a row with a name and no
// selling price gives missing on sellingPrice.
PreparedEntry prepareEntry(const EntryRow& row) {
    const auto refused = [](const QString& column) {
        return PreparedEntry{std::nullopt, gridProblem(RowProblem::Kind::refused, column)};
    };
    if (row.name.trimmed().isEmpty())
        return {std::nullopt, gridProblem(RowProblem::Kind::missing, colName)};
    if (row.sellingPrice.trimmed().isEmpty())
        return {std::nullopt, gridProblem(RowProblem::Kind::missing, colSellingPrice)};
    const auto selling = parseUserNumber(row.sellingPrice);
    if (!selling || *selling < 0)
        return refused(colSellingPrice);
    const auto purchase = entryFigure(row.purchasePrice);
    if (!purchase)
        return refused(colPurchasePrice);
    // Starts at 0 for an empty cell. Unlike the other figures, the quantity goes through the
    // whole-number parser, and a text it refuses empties the optional, which the check below turns
    // into a refusal.
    std::optional<double> quantity = 0.0;
    if (!row.quantity.trimmed().isEmpty()) {
        const auto whole = parseUserWholeNumber(row.quantity);
        quantity = whole ? std::optional<double>(double(*whole)) : std::nullopt;
    }
    if (!quantity)
        return refused(colQuantity);
    const auto tax = entryFigure(row.tax);
    if (!tax)
        return refused(colTax);
    const auto discount = entryFigure(row.discount);
    if (!discount)
        return refused(colDiscount);
    NewProduct product{.code = blankAsNone(row.code),
                       .name = row.name.trimmed(),
                       .nameAr = blankAsNone(row.nameAr),
                       .sellingPrice = *selling};
    product.purchasePrice = *purchase;
    product.quantity = *quantity;
    product.tax = *tax;
    product.discount = *discount;
    product.categoryId = row.categoryId;
    product.brandId = row.brandId;
    product.unitId = row.unitId;
    product.expiryDate = row.expiryDate;
    return {product, std::nullopt};
}

QString exceptionText(const std::exception& error) {
    return QString::fromStdString(error.what());
}

QString twoDecimals(double value) {
    return QString::number(value, 'f', 2);
}

// A figure of an edit row against the text it started from: unchanged while
// empty or reading as the same number; refused when the parser refuses it.
struct EditFigure {
    // The value is usable in each case: the stored figure when unchanged or refused, the typed one
    // when changed.
    bool changed = false;
    bool refused = false;
    double value = 0.0;
};

// Compares numbers, not texts, so formatting alone is no change. A stored 3.14159 starts as 3.14;
// typing 3.140 reads as the same number and keeps 3.14159, while 3.2 counts as changed. Comparing
// with the stored value instead would make each rounded figure look edited.
EditFigure editFigure(const QString& text, const QString& initial, double stored) {
    if (text.trimmed().isEmpty())
        return {.value = stored};
    const auto typed = parseUserNumber(text);
    if (!typed)
        return {.refused = true, .value = stored};
    const auto before = parseUserNumber(initial);
    if (before && *typed == *before)
        return {.value = stored};
    return {.changed = true, .value = *typed};
}

struct EditFigures {
    EditFigure selling, purchase, quantity, tax, discount;
};

EditFigures editFigures(const EditRow& row) {
    // Rebuilt on each call instead of being kept in the row, so the baseline follows whatever
    // format EditRow::from uses.
    const EditRow start = EditRow::from(row.product);
    const Product& p = row.product;
    EditFigures figures{
        .selling = editFigure(row.sellingPrice, start.sellingPrice, p.sellingPrice),
        .purchase = editFigure(row.purchasePrice, start.purchasePrice, p.purchasePrice),
        .quantity = editFigure(row.quantity, start.quantity, p.quantity),
        .tax = editFigure(row.tax, start.tax, p.tax),
        .discount = editFigure(row.discount, start.discount, p.discount),
    };
    // Replaces the whole result, so text in a locked quantity cell can neither change the stock
    // nor get the row refused.
    if (!row.quantityEditable())
        figures.quantity = {.value = p.quantity};
    return figures;
}

struct PreparedEdit {
    std::optional<ProductChanges> changes;
    std::optional<RowProblem> problem;
};

// One refused figure holds back the whole row, and the first in the order of the cells below is
// the one reported. Unchanged figures are sent with their stored values at full precision, not as
// the rounded text shows them.
PreparedEdit prepareEdit(const EditRow& row) {
    const EditFigures f = editFigures(row);
    const std::pair<const EditFigure*, QString> cells[] = {{&f.selling, colSellingPrice},
                                                           {&f.purchase, colPurchasePrice},
                                                           {&f.quantity, colQuantity},
                                                           {&f.tax, colTax},
                                                           {&f.discount, colDiscount}};
    for (const auto& [figure, column] : cells)
        if (figure->refused)
            return {std::nullopt, gridProblem(RowProblem::Kind::refused, column)};
    // The stock goes with the change only when its cell was changed.
    ProductChanges changes{.purchasePrice = f.purchase.value,
                           .quantity =
                               f.quantity.changed ? std::optional(f.quantity.value) : std::nullopt,
                           .sellingPrice = f.selling.value,
                           .tax = f.tax.value};
    changes.code = blankAsNone(row.code);
    changes.discount = f.discount.value;
    changes.categoryId = row.categoryId;
    changes.brandId = row.brandId;
    changes.unitId = row.unitId;
    changes.expiryDate = row.expiryDate;
    // Set only when the row dropped a date the product had; moving a date to another day travels
    // in expiryDate alone.
    changes.clearExpiryDate = !row.expiryDate && row.product.expiryDate.has_value();
    return {changes, std::nullopt};
}

} // namespace

// The order here is the order shownColumns returns. The list is built on the first call and lives
// until the program ends, so the reference may be kept.
const QList<GridColumn>& entryGridColumns() {
    static const QList<GridColumn> columns{
        {colName, 180, true},
        {colNameAr, 160},
        {colCode, 150},
        {colSellingPrice, 110, true},
        {colPurchasePrice, 110},
        {colQuantity, 90},
        {QStringLiteral("category"), 150},
        {QStringLiteral("brand"), 130},
        {QStringLiteral("unit"), 110},
        {colTax, 90},
        {colDiscount, 90},
        {QStringLiteral("expiryDate"), 140},
    };
    return columns;
}

// Differs from the entry grid in having no Arabic name column.
const QList<GridColumn>& editGridColumns() {
    static const QList<GridColumn> columns{
        {colName, 190, true},
        {colCode, 140},
        {colSellingPrice, 110, true},
        {colPurchasePrice, 110},
        {colQuantity, 130},
        {QStringLiteral("category"), 150},
        {QStringLiteral("brand"), 130},
        {QStringLiteral("unit"), 120},
        {colTax, 90},
        {colDiscount, 90},
        {QStringLiteral("expiryDate"), 140},
    };
    return columns;
}

// Serves both grids: each of these keys is in both column lists, and the required ones are among
// them.
QStringList defaultGridColumns() {
    return {colName,          colCode,     colSellingPrice,
            colPurchasePrice, colQuantity, QStringLiteral("category")};
}

// Required columns come first, then the stored keys in their stored order. A stored list of tax
// and code gives name, sellingPrice, tax, code, and an empty list gives just the required two.
// Keys unknown to the grid stay in the result, but shownColumns and storedColumnsText leave them
// out.
QStringList visibleColumnsFrom(const std::optional<QString>& stored,
                               const QList<GridColumn>& columns) {
    if (!stored)
        return defaultGridColumns();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return defaultGridColumns();
    QStringList visible;
    for (const GridColumn& column : columns)
        if (column.required)
            visible << column.key;
    for (const QJsonValue& value : document.array()) {
        // One entry of another type discards the whole stored choice, not just that entry.
        if (!value.isString())
            return defaultGridColumns();
        // Skips duplicates as well as required keys already added.
        if (!visible.contains(value.toString()))
            visible << value.toString();
    }
    return visible;
}

// Keeps only the optional keys of this grid, since visibleColumnsFrom adds the required ones again
// on reading. Name, sellingPrice and tax are stored as a list holding tax alone.
QString storedColumnsText(const QStringList& visible, const QList<GridColumn>& columns) {
    QJsonArray keys;
    for (const QString& key : visible) {
        const bool optional = std::any_of(columns.begin(), columns.end(), [&](const GridColumn& c) {
            return c.key == key && !c.required;
        });
        if (optional)
            keys.append(key);
    }
    return QString::fromUtf8(QJsonDocument(keys).toJson(QJsonDocument::Compact));
}

// Walks the grid's columns and not the visible keys, so the order in which columns were switched
// on has no effect.
QList<GridColumn> shownColumns(const QStringList& visible, const QList<GridColumn>& columns) {
    QList<GridColumn> shown;
    for (const GridColumn& column : columns)
        if (column.required || visible.contains(column.key))
            shown << column;
    return shown;
}

// Quantity, tax and discount are compared with a fresh row because their starting text need not be
// empty. Changing just one of them makes the row count as filled in, and it is then skipped for
// its missing name.
bool EntryRow::isBlank() const {
    const EntryRow fresh;
    return name.trimmed().isEmpty() && nameAr.trimmed().isEmpty() && code.trimmed().isEmpty() &&
           sellingPrice.trimmed().isEmpty() && purchasePrice.trimmed().isEmpty() &&
           quantity == fresh.quantity && tax == fresh.tax && discount == fresh.discount &&
           !categoryId && !brandId && !unitId && !expiryDate;
}

// Parses all rows before the transaction opens, so bad text costs no database work. Blank, skipped
// and failed rows all get an outcome, which keeps outcome i matched to row i.
QCoro::Task<QList<EntryOutcome>> submitEntryRows(Database& db, QList<EntryRow> rows) {
    QList<PreparedEntry> prepared;
    QList<bool> blank;
    for (const EntryRow& row : rows) {
        blank << row.isBlank();
        prepared << (row.isBlank() ? PreparedEntry{} : prepareEntry(row));
    }
    // Captured by copy because this function only hands back the task: its locals are gone once it
    // returns, possibly before the callback has run.
    return db.transaction([prepared, blank](Session& s) {
        QList<EntryOutcome> outcomes;
        for (qsizetype i = 0; i < prepared.size(); ++i) {
            if (blank[i]) {
                outcomes << EntryOutcome{};
                continue;
            }
            if (!prepared[i].product) {
                outcomes << EntryOutcome{.kind = EntryOutcome::Kind::skipped,
                                         .problem = prepared[i].problem};
                continue;
            }
            try {
                // Each row gets its own inner transaction, and its exception is caught inside the
                // loop, so a failed row becomes an outcome and the next rows are still tried.
                const QString id = s.transaction([&](Session& row) {
                    return ProductRepository::create(row, *prepared[i].product);
                });
                outcomes << EntryOutcome{.kind = EntryOutcome::Kind::created, .id = id};
            } catch (const std::exception& error) {
                outcomes << EntryOutcome{
                    .kind = EntryOutcome::Kind::failed,
                    .problem = gridProblem(RowProblem::Kind::failed, {}, exceptionText(error))};
            }
        }
        return outcomes;
    });
}

// These texts are both what the cells start with and the baseline editFigure compares against. A
// price of 3 starts as 3.00; the quantity uses decimalText instead of two fixed decimals.
EditRow EditRow::from(const Product& product) {
    return EditRow{.product = product,
                   .sellingPrice = twoDecimals(product.sellingPrice),
                   .purchasePrice = twoDecimals(product.purchasePrice),
                   .quantity = decimalText(product.quantity),
                   .tax = twoDecimals(product.tax),
                   .discount = twoDecimals(product.discount),
                   .code = product.code.value_or(QString()),
                   .categoryId = product.categoryId,
                   .brandId = product.brandId,
                   .unitId = product.unitId,
                   .expiryDate = product.expiryDate};
}

// A refused figure counts as dirty although its value is the stored one, so a row with unreadable
// text is not taken for untouched. Spaces around the code are ignored: a lone space over a missing
// code is no change.
bool EditRow::isDirty() const {
    const EditFigures f = editFigures(*this);
    for (const EditFigure* figure : {&f.selling, &f.purchase, &f.quantity, &f.tax, &f.discount})
        if (figure->changed || figure->refused)
            return true;
    return code.trimmed() != product.code.value_or(QString()) || categoryId != product.categoryId ||
           brandId != product.brandId || unitId != product.unitId ||
           expiryDate != product.expiryDate;
}

// With 10 stored and 7 typed this is -3. An empty or refused cell falls back to the stored
// quantity and gives 0.
double EditRow::quantityDelta() const {
    if (!quantityEditable())
        return 0.0;
    const EditFigure quantityFigure = editFigures(*this).quantity;
    return quantityFigure.value - product.quantity;
}

// Does not consult isDirty: each row passed in that prepares without a problem is written, changed
// or not.
QCoro::Task<QList<EditOutcome>> saveEditRows(Database& db, QList<EditRow> rows) {
    QList<QString> ids;
    QList<PreparedEdit> prepared;
    for (const EditRow& row : rows) {
        ids << row.product.id;
        prepared << prepareEdit(row);
    }
    return db.transaction([ids, prepared](Session& s) {
        QList<EditOutcome> outcomes;
        for (qsizetype i = 0; i < prepared.size(); ++i) {
            if (!prepared[i].changes) {
                outcomes << EditOutcome{.kind = EditOutcome::Kind::skipped,
                                        .problem = prepared[i].problem};
                continue;
            }
            try {
                auto stored = s.transaction([&](Session& row) {
                    ProductRepository::update(row, ids[i], *prepared[i].changes);
                    // Read back within the same inner transaction, so the outcome holds the row as
                    // this update left it; if the read throws, the row is reported as failed.
                    return row.selectSingle(Product::table(),
                                            {.where = QStringLiteral("id = ?"), .args = {ids[i]}});
                });
                outcomes << EditOutcome{.kind = EditOutcome::Kind::saved, .stored = stored};
            } catch (const std::exception& error) {
                outcomes << EditOutcome{
                    .kind = EditOutcome::Kind::failed,
                    .problem = gridProblem(RowProblem::Kind::failed, {}, exceptionText(error))};
            }
        }
        return outcomes;
    });
}

// Uses a fixed limit of 5 and ignores the product's own reorder level: 5 is low stock, 5.5 is in
// stock.
bool passesStockFilter(StockFilter filter, double quantity) {
    switch (filter) {
    case StockFilter::all:
        return true;
    case StockFilter::inStock:
        return quantity > 5;
    case StockFilter::lowStock:
        return quantity > 0 && quantity <= 5;
    case StockFilter::outOfStock:
        return quantity == 0;
    }
    return true;
}

// Reads the three lists in one database call. Brands and units are limited to active ones; the
// categories are read without that condition.
QCoro::Task<GridReferenceRows> readGridReference(Database& db) {
    return db.run([](Session& s) {
        return GridReferenceRows{
            .categories = s.select(Category::table(), {}),
            .brands = s.select(Brand::table(), {.where = QStringLiteral("active = 1")}),
            .units = s.select(Unit::table(), {.where = QStringLiteral("active = 1")}),
        };
    });
}
