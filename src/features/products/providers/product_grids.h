#pragma once

#include "core/db/tables/brands_table.h"
#include "core/db/tables/categories_table.h"
#include "core/db/tables/products_table.h"
#include "core/db/tables/units_table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

class Database;

// What the quick entry and quick edit grids work on: their columns and the
// user's choice of them, the rows being typed, the stock filter, and the
// writes of many rows at once.

// One column of a grid: its key, its width in logical pixels, and whether it
// always shows.
struct GridColumn {
    QString key;
    int width = 0;
    bool required = false;
};

// The entry grid's twelve columns and the edit grid's eleven, in display order.
const QList<GridColumn>& entryGridColumns();
const QList<GridColumn>& editGridColumns();
// The columns shown before the user chooses.
QStringList defaultGridColumns();
// The visible set from the stored choice: the required keys in table order,
// then the stored keys. None, text that is not JSON, or JSON that is not a
// list of texts gives the default set.
QStringList visibleColumnsFrom(const std::optional<QString>& stored,
                               const QList<GridColumn>& columns);
// The stored form of a choice: a JSON array of the optional columns' keys of
// `visible`, in its order (required and unknown keys are left out).
QString storedColumnsText(const QStringList& visible, const QList<GridColumn>& columns);
// The columns of `visible`, in table order.
QList<GridColumn> shownColumns(const QStringList& visible, const QList<GridColumn>& columns);

// Why a row is not written. `column` is the key of the cell at fault.
struct RowProblem {
    enum class Kind {
        // A required text left blank.
        missing,
        // A number the shared parser refuses, or a selling price below 0.
        refused,
        // The write failed; `error` says why.
        failed,
    };
    Kind kind = Kind::refused;
    QString column{};
    QString error{};
};

// A new product typed into the entry grid.
struct EntryRow {
    QString name{};
    QString nameAr{};
    QString code{};
    QString sellingPrice{};
    QString purchasePrice{};
    QString quantity = QStringLiteral("1");
    QString tax = QStringLiteral("0");
    QString discount = QStringLiteral("0");
    std::optional<QString> categoryId{};
    std::optional<QString> brandId{};
    std::optional<QString> unitId{};
    std::optional<QDateTime> expiryDate{};
    // Why the last Save All left it out; none before.
    std::optional<RowProblem> problem{};

    // Nothing typed but the starting texts: Save All passes over it silently.
    bool isBlank() const;
};

// What Save All makes of one row.
struct EntryOutcome {
    enum class Kind { created, skipped, failed, passedOver };
    Kind kind = Kind::passedOver;
    std::optional<RowProblem> problem{};
    // The new product's local id when created.
    QString id{};
};

// Save All: each row that is not blank becomes one product, all in one
// transaction with a savepoint per row, so a failing row fails alone. A row
// without a name or selling price, or with a cell the parser refuses, is
// skipped with that reason. One outcome per row, in order.
QCoro::Task<QList<EntryOutcome>> submitEntryRows(Database& db, QList<EntryRow> rows);

// An existing product under edit in the edit grid. The texts start from the
// product as loaded, which the row keeps to compare with.
struct EditRow {
    Product product{};
    QString sellingPrice{};
    QString purchasePrice{};
    QString quantity{};
    QString tax{};
    QString discount{};
    QString code{};
    std::optional<QString> categoryId{};
    std::optional<QString> brandId{};
    std::optional<QString> unitId{};
    std::optional<QDateTime> expiryDate{};
    std::optional<RowProblem> problem{};

    static EditRow from(const Product& product);
    // A product with variants holds their sum: its quantity is not edited here.
    bool quantityEditable() const { return !product.hasVariants; }
    // Differs from the product as loaded: a figure read as another number
    // (an empty figure keeps the stored one), a cell the parser refuses, the
    // trimmed code, an id or the expiry date.
    bool isDirty() const;
    // The typed quantity minus the stored one; 0 while it does not read.
    double quantityDelta() const;
};

// What Save Changes makes of one dirty row.
struct EditOutcome {
    enum class Kind { saved, skipped, failed };
    Kind kind = Kind::saved;
    std::optional<RowProblem> problem{};
    // The product as stored after the save, when saved.
    std::optional<Product> stored{};
};

// Save Changes: each row is written through the product update, all in one
// transaction with a savepoint per row. One outcome per row, in order.
QCoro::Task<QList<EditOutcome>> saveEditRows(Database& db, QList<EditRow> rows);

// Which products the edit grid keeps of each page, by stored quantity.
enum class StockFilter { all, inStock, lowStock, outOfStock };
bool passesStockFilter(StockFilter filter, double quantity);

// The rows the grids' drop-downs offer: every category (active or not), the
// active brands and the active units, in their stored order.
struct GridReferenceRows {
    QList<Category> categories;
    QList<Brand> brands;
    QList<Unit> units;
};
QCoro::Task<GridReferenceRows> readGridReference(Database& db);
