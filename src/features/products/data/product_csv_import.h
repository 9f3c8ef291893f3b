#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

class Database;

// The twelve columns of the product files, in order, as the export, the
// template and the import know them: "Code", "Name (EN)", ... "Unit".
const QStringList& productCsvHeader();

// One problem of an import file: the row (the header is row 1), the header
// text of the column at fault or "-" for the whole row, and a message key
// ("required", "invalid_number", "invalid_discount_type") or a finished text.
struct ImportError {
    int row = 0;
    QString field;
    QString message;
    bool operator==(const ImportError&) const = default;
};

struct ImportResult {
    int imported = 0;
    // Every error of the file (a row can have several).
    int errorCount = 0;
    // The first ProductImportService::keptErrors of them, in file order, and
    // within a row in column order.
    QList<ImportError> errors;
};

// Creates products from a CSV file of the twelve columns (by position, the
// first record a header never read). Text columns are taken as written
// (trimmed); numbers go through the user number reader, an empty optional one
// being 0. Unknown categories, brands and units are created once per import,
// matched without regard to letter case among the active ones. Rows are
// written in transactions of a few hundred, each row in a savepoint: a row's
// new category, brand or unit, its product and their queued changes are
// stored together or not at all. It never updates a product: a row whose code
// exists makes a second product. A field longer than csv::maxFieldChars
// refuses its row. The file is read a few batches at a time, and of the
// errors only the first ones are kept, so a file of any size takes little
// memory.
class ProductImportService {
public:
    explicit ProductImportService(Database& db);

    static constexpr qsizetype batchSize = 250;
    // Rows read from the file at once, written in batches of batchSize.
    static constexpr qsizetype rowsPerRead = 4 * batchSize;
    // Errors the result lists; errorCount counts them all.
    static constexpr qsizetype keptErrors = 50;

    // Reads the file (off the user-interface thread), checks each row and
    // writes the good ones. After each data row `onProgress` hears the share
    // of rows done, the last report being 1, on the thread of
    // `progressReceiver` while it exists (on the database's worker without
    // one). A file that cannot be read or is not UTF-8 fails the call before
    // any row (csv::FileError); so does the failing creation of a category,
    // brand or unit, after the rows before it are stored.
    QCoro::Task<ImportResult> importFromCsv(QString path,
                                            std::function<void(double)> onProgress = {},
                                            QObject* progressReceiver = nullptr);

private:
    Database& m_db;
};
