#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class AppDatabase;

struct ContactImportError {
    qint64 row = 0; // the file's row, the header being row 1
    // A finished text, or ContactImportService::phoneExists.
    QString message;
    bool operator==(const ContactImportError&) const = default;
};

struct ContactImportResult {
    qint64 imported = 0;
    qint64 failed = 0;
    // The first ContactImportService::keptErrors of the failures, in row order.
    QList<ContactImportError> errors;
};

// Creates a contact for each valid data row of a CSV file (the columns of
// contact_csv.h), each stored with its queued creation as a contact typed
// into the form is. A phone is unique: a row whose phone a stored contact,
// or an earlier row, already has fails with `phoneExists` (the application's
// own export imported again adds no second copy of a contact with a phone).
// Rows are written in transactions of a few hundred, each
// row in a savepoint of its own, so a row that fails costs only itself and
// the contacts written before an interruption stay. A field longer than
// csv::maxFieldChars fails its row. The file is read a few batches at a time,
// so a file of any size takes little memory.
class ContactImportService {
public:
    explicit ContactImportService(AppDatabase& db);

    // The error of a row whose phone is taken (the screen shows it in the
    // reading language).
    static const QString phoneExists;
    // Failures the result lists; `failed` counts them all.
    static constexpr qsizetype keptErrors = 20;
    // Rows read from the file at once, written in transactions of a few hundred.
    static constexpr qsizetype rowsPerRead = 1000;

    // Reads the file at `path` and creates its contacts. `onProgress` hears,
    // after every data row, the rows done divided by the data rows, on the
    // application's main thread, and while `progressReceiver` (an object of
    // that thread), when one is given, exists. A file of no data row
    // gives the empty result. Throws csv::FileError, creating nothing, when
    // the file cannot be read or is not UTF-8 text; once rows are written a
    // row's failure becomes an error of the result.
    QCoro::Task<ContactImportResult> importFromCsv(QString path,
                                                   std::function<void(double)> onProgress = {},
                                                   QPointer<QObject> progressReceiver = {});

private:
    AppDatabase& m_db;
};
