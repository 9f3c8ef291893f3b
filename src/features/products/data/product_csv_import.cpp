/*
 * Imports products from a CSV file in two stages: each record is first checked into a plan holding
 * either errors or a draft, then the drafts are written to the database in batches.
 * importFromCsv() opens the file, loads the ids of known categories, brands and units, and loops
 * over reading, writing and collecting errors. An ImportRun, shared with the write callbacks,
 * carries the lookups, the current rows and the totals through the loop. Names not found in the
 * lookups are created on the way, and a row that fails is recorded while the others go on.
 */
#include "features/products/data/product_csv_import.h"

#include "core/data/batched_writes.h"
#include "core/db/database.h"
#include "core/utils/csv_files.h"
#include "core/utils/log_categories.h"
#include "core/utils/number_parser.h"
#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/products/data/product_inputs.h"
#include "features/products/data/product_repository.h"

#include <QHash>

#include <array>
#include <memory>
#include <optional>

namespace {

// Must equal the length of productCsvHeader(), since column positions checked against it index
// that list.
constexpr qsizetype importColumns = 12;
const QString requiredKey = QStringLiteral("required");
const QString invalidNumberKey = QStringLiteral("invalid_number");
const QString invalidDiscountTypeKey = QStringLiteral("invalid_discount_type");
// Stands in the column's place for errors that belong to no single column.
const QString wholeRowField = QStringLiteral("-");

// The three named references of a row, in the order they are resolved.
enum ImportReference { importCategory, importBrand, importUnit, importReferenceCount };

// A row that passed its checks: the product, and the names of its category,
// brand and unit (empty: none) still to be resolved to ids.
struct ImportDraft {
    NewProduct product;
    std::array<QString, importReferenceCount> references;
};

// A plan leaves planImportRow() with either errors or a draft, not both. A draft whose write fails
// gains an error later, in onFailure.
struct ImportRowPlan {
    int row = 0;
    QList<ImportError> errors;
    std::optional<ImportDraft> draft;
};

// A position past the end of the record reads as an empty cell, and surrounding spaces are
// dropped.
QString importCell(const csv::Record& record, qsizetype position) {
    return position < record.size() ? record[position].text.trimmed() : QString();
}

// A numeric cell: an empty optional one is 0; anything refused or below 0 is
// an invalid number of that column.
std::optional<double> importFigure(const csv::Record& record, qsizetype position, bool required,
                                   int row, QList<ImportError>& errors) {
    const QString text = importCell(record, position);
    if (text.isEmpty() && !required)
        return 0.0;
    // An empty required cell also reaches the parser, so a missing selling price does not quietly
    // become 0 as a missing tax does.
    const std::optional<double> value = parseUserNumber(text);
    if (!value || *value < 0) {
        errors.append({row, productCsvHeader()[position], invalidNumberKey});
        return std::nullopt;
    }
    return value;
}

// Works on the record alone, without the database, so it can run while the file is being read.
// Names of categories, brands and units are carried along unresolved.
ImportRowPlan planImportRow(const csv::Record& record, int row) {
    ImportRowPlan plan{.row = row, .errors = {}, .draft = std::nullopt};
    // A short row gets this single error, as its cells cannot be matched to columns. Extra columns
    // are accepted and ignored: 11 cells fail, 13 pass.
    if (record.size() < importColumns) {
        plan.errors.append({row, wholeRowField,
                            QStringLiteral("Row has %1 columns, expected %2")
                                .arg(record.size())
                                .arg(importColumns)});
        return plan;
    }
    const QStringList& header = productCsvHeader();
    // The overlong cell may lie beyond the twelfth column, where the header has no name to report.
    if (const auto column = csv::overlongColumn(record)) {
        plan.errors.append({row, *column < importColumns ? header[*column] : wholeRowField,
                            QStringLiteral("Longer than %1 characters").arg(csv::maxFieldChars)});
        return plan;
    }
    // From here on errors add up instead of ending the check, so a row with no name and a quantity
    // of -1 reports both.
    const QString name = importCell(record, 1);
    if (name.isEmpty())
        plan.errors.append({row, header[1], requiredKey});
    const auto selling = importFigure(record, 3, true, row, plan.errors);
    const auto purchase = importFigure(record, 4, false, row, plan.errors);
    const auto quantity = importFigure(record, 5, false, row, plan.errors);
    const auto tax = importFigure(record, 6, false, row, plan.errors);
    const auto discount = importFigure(record, 7, false, row, plan.errors);
    // Lower-casing lets "Percent" pass and stores it as "percent"; an empty cell means "flat".
    QString discountType = importCell(record, 8).toLower();
    if (discountType.isEmpty())
        discountType = QStringLiteral("flat");
    if (discountType != QLatin1String("flat") && discountType != QLatin1String("percent"))
        plan.errors.append({row, header[8], invalidDiscountTypeKey});
    // Past this point each figure holds a value, because importFigure() adds an error whenever it
    // returns none. The dereferences below depend on that.
    if (!plan.errors.isEmpty())
        return plan;

    // Empty optional texts become nullopt, so that the product has no code rather than an empty
    // one.
    const QString code = importCell(record, 0);
    const QString nameAr = importCell(record, 2);
    ImportDraft draft;
    draft.product.code = code.isEmpty() ? std::nullopt : std::optional(code);
    draft.product.name = name;
    draft.product.nameAr = nameAr.isEmpty() ? std::nullopt : std::optional(nameAr);
    draft.product.sellingPrice = *selling;
    draft.product.purchasePrice = *purchase;
    draft.product.quantity = *quantity;
    draft.product.tax = *tax;
    draft.product.discount = *discount;
    draft.product.discountType = discountType;
    draft.references = {importCell(record, 9), importCell(record, 10), importCell(record, 11)};
    plan.draft = std::move(draft);
    return plan;
}

// Lower-cased names of the active rows of a table to their local ids; a
// later row wins over an earlier one of the same name.
QHash<QString, QString> activeIdsByName(Session& session, const QString& table) {
    QHash<QString, QString> ids;
    const auto rows = session.customSelect(
        QStringLiteral("SELECT id, name FROM %1 WHERE active = 1 ORDER BY rowid").arg(table));
    for (const ResultRow& row : rows)
        ids.insert(row.text(QStringLiteral("name")).toLower(), row.text(QStringLiteral("id")));
    return ids;
}

// The creation of a category, brand or unit failed: the import ends there.
class ImportReferenceFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Wraps whatever the repositories throw in ImportReferenceFailed, the type by which onFailure
// tells a failed reference from a failed product.
QString createImportReference(Session& session, ImportReference kind, const QString& name) {
    try {
        switch (kind) {
        case importCategory:
            return CategoryRepository::create(session, CategoryInput{.name = name});
        case importBrand:
            return BrandRepository::create(session, name, std::nullopt);
        case importUnit:
            return UnitRepository::create(session, UnitInput{.name = name});
        case importReferenceCount:
            break;
        }
    } catch (const std::exception& error) {
        throw ImportReferenceFailed(error.what());
    }
    throw std::logic_error("unknown reference kind");
}

// The run's state, on the database's worker while rows are written: the
// rows of the batch being written, and of the errors only the first ones
// and their count.
struct ImportRun {
    // Replaced at each read; the index given to write() and onFailure points into this list.
    QList<ImportRowPlan> rows;
    // Indexed by ImportReference and keyed by lower-cased name, so "Food" and "food" share one
    // category.
    std::array<QHash<QString, QString>, importReferenceCount> lookups;
    int imported = 0;
    QList<ImportError> errors;
    // Keeps counting after the error list is full, so it can exceed errors.size().
    int errorCount = 0;

    // Takes the errors of the batch written.
    void keepErrors() {
        // Must run after the rows are written, because failed writes add their errors to the
        // plans, and before the next read replaces them.
        for (const ImportRowPlan& plan : std::as_const(rows)) {
            for (const ImportError& error : plan.errors) {
                if (errors.size() < ProductImportService::keptErrors)
                    errors.append(error);
                ++errorCount;
            }
        }
    }

    void write(Session& session, qsizetype index) {
        const ImportRowPlan& plan = rows[index];
        // Rejected rows keep their place in the batch and are passed over here, so progress counts
        // them as well.
        if (!plan.draft)
            return;
        NewProduct product = plan.draft->product;
        // Names created for this row join the lookups only once the row is
        // stored: a row undone takes its new category with it.
        QList<std::pair<ImportReference, std::pair<QString, QString>>> created;
        // Same order as ImportReference, so that one index selects the name, the lookup and the
        // product's field.
        std::array<std::optional<QString>*, importReferenceCount> ids{
            &product.categoryId, &product.brandId, &product.unitId};
        for (int kind = 0; kind < importReferenceCount; ++kind) {
            const QString& name = plan.draft->references[kind];
            if (name.isEmpty())
                continue;
            const QString key = name.toLower();
            QString id = lookups[kind].value(key);
            for (const auto& [createdKind, entry] : created) {
                if (createdKind == kind && entry.first == key)
                    id = entry.second;
            }
            // No active row bears this name, so one is created in the same session as the product.
            if (id.isEmpty()) {
                id = createImportReference(session, ImportReference(kind), name);
                created.append({ImportReference(kind), {key, id}});
            }
            *ids[kind] = id;
        }
        // Throws when the product cannot be stored, which skips both the lookup update and the
        // count below.
        ProductRepository::create(session, product);
        for (const auto& [kind, entry] : created)
            lookups[kind].insert(entry.first, entry.second);
        ++imported;
    }
};

} // namespace

// Column order is a contract: planImportRow() reads cells by these positions and the export writes
// them in the same order. The names also label the column in import errors.
const QStringList& productCsvHeader() {
    static const QStringList header{
        QStringLiteral("Code"),           QStringLiteral("Name (EN)"),
        QStringLiteral("Name (AR)"),      QStringLiteral("Selling Price"),
        QStringLiteral("Purchase Price"), QStringLiteral("Quantity"),
        QStringLiteral("Tax%"),           QStringLiteral("Discount"),
        QStringLiteral("Discount Type"),  QStringLiteral("Category"),
        QStringLiteral("Brand"),          QStringLiteral("Unit")};
    return header;
}

ProductImportService::ProductImportService(Database& db)
    : m_db(db) {}

QCoro::Task<ImportResult>
ProductImportService::importFromCsv(QString path, std::function<void(double)> onProgress,
                                    QObject* progressReceiver) {
    // The database outlives the service, which may go while the file is read.
    Database& db = m_db;
    // Made now, before the receiver may go while the file is read.
    const ProgressRelay progress(
        onProgress ? ProgressRelay::Listener([onProgress](qsizetype done, qsizetype total) {
            // Turns the counts into a fraction, such as 250 of 1000 into 0.25. The total is not 0
            // here, because a file without rows returns before anything is written.
            onProgress(double(done) / double(total));
        })
                   : ProgressRelay::Listener(),
        progressReceiver);
    // The rows are read and checked away from the user interface's thread, a
    // few batches at a time.
    std::shared_ptr<csv::DataRows<ImportRowPlan>> file;
    try {
        auto opening =
            csv::DataRows<ImportRowPlan>::open(path, [](const csv::Record& record, qsizetype row) {
                return planImportRow(record, int(row));
            });
        file = co_await std::move(opening);
    } catch (const csv::FileError& error) {
        qCWarning(lcDb).noquote() << "product import:" << error.what();
        // Logged and passed on with its type intact, so the caller can still catch csv::FileError.
        throw;
    }
    if (file->count() == 0)
        co_return ImportResult{};

    // Shared, because the write callbacks hold it as well as this coroutine.
    auto run = std::make_shared<ImportRun>();
    // Read once, before the first write; names created later are added by ImportRun::write().
    auto lookingUp = db.run([](Session& session) {
        return std::array<QHash<QString, QString>, importReferenceCount>{
            activeIdsByName(session, QStringLiteral("categories")),
            activeIdsByName(session, QStringLiteral("brands")),
            activeIdsByName(session, QStringLiteral("units"))};
    });
    run->lookups = co_await std::move(lookingUp);

    const qsizetype total = file->count();
    for (qsizetype done = 0; done < total;) {
        auto reading = file->next(rowsPerRead);
        run->rows = co_await std::move(reading);
        // Ends the loop if the file yields fewer rows than it counted, since done would otherwise
        // stop advancing.
        if (run->rows.isEmpty())
            break;
        batched_writes::Steps steps{
            .count = run->rows.size(),
            .writeRow = [run](Session& session, qsizetype index) { run->write(session, index); },
            .onFailure =
                [run](qsizetype index, const std::exception& error) {
                    // A reference that cannot be created stops the writing, while any other
                    // failure is charged to its own row and the next rows are still tried.
                    if (dynamic_cast<const ImportReferenceFailed*>(&error))
                        return batched_writes::AfterFailure::stop;
                    ImportRowPlan& plan = run->rows[index];
                    plan.errors.append({plan.row, wholeRowField, QString::fromUtf8(error.what())});
                    return batched_writes::AfterFailure::goOn;
                },
            .progress =
                ProgressRelay(progress ? ProgressRelay::Listener(
                                             [progress, done, total](qsizetype written, qsizetype) {
                                                 // Shifts the count within this read to one for the
                                                 // whole file: with 1000 rows done before and 200
                                                 // written now, it reports 1200. The outer relay
                                                 // already holds the receiver, so the inner one gets
                                                 // none.
                                                 progress.report(done + written, total);
                                             })
                                       : ProgressRelay::Listener(),
                              nullptr),
            .batchSize = batchSize};
        // The progress callback captured the earlier value by copy, so advancing done before the
        // write does not shift its reports.
        done += run->rows.size();
        auto writing = batched_writes::writeInBatches(db, std::move(steps));
        co_await std::move(writing);
        run->keepErrors();
    }
    // Releases the last rows read, which are not needed for the result.
    run->rows.clear();

    ImportResult result;
    result.imported = run->imported;
    // At most keptErrors entries, the earliest ones; errorCount tells how many there were in all.
    result.errors = std::move(run->errors);
    result.errorCount = run->errorCount;
    qCInfo(lcDb) << "product import:" << result.imported << "created," << result.errorCount
                 << "errors";
    co_return result;
}
