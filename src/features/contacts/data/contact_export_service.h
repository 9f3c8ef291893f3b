#pragma once

#include "core/utils/clock.h"
#include "core/utils/lifetime.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

class AppDatabase;

struct ContactExportResult {
    QString filePath;
    qint64 count = 0;
};

// The export found no contact to write; its message is "no_contacts".
class NoContactsError : public std::runtime_error {
public:
    NoContactsError()
        : std::runtime_error("no_contacts") {}
};

// Writes every contact, by name, into a CSV file in a folder (the user's
// documents folder in the application), and the empty import template
// beside it (core/utils/csv.h has the file's rules, contact_csv.h its columns).
class ContactExportService {
public:
    // Files are written into `folder`.
    ContactExportService(AppDatabase& db, QString folder);

    QString folder() const { return m_folder; }
    // Another folder for the files written from now on (tests write into a
    // temporary one).
    void setFolder(QString folder) { m_folder = std::move(folder); }

    // "contacts_export_" and the current time in milliseconds since the epoch,
    // ".csv": a file of that name is replaced. `onProgress` hears the share of
    // the contacts read so far (above 0 up to 1) after each page. Throws
    // NoContactsError, writing nothing, when there is no contact, and
    // csv::FileError when the file cannot be written.
    QCoro::Task<ContactExportResult> exportToCsv(std::function<void(double)> onProgress = {});
    // "contacts_import_template.csv", replaced each time; returns its path.
    // Throws csv::FileError when it cannot be written.
    QString generateTemplate();

    // The moment that names an export's file; tests give their own.
    Clock& clock() { return m_clock; }

    // Contacts read from the database at a time.
    static constexpr qint64 pageSize = 5000;

private:
    QString pathOf(const QString& fileName) const;

    AppDatabase& m_db;
    QString m_folder;
    Clock m_clock;
    Lifetime m_lifetime;
};
