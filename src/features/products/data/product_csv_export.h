#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

class Database;

struct ExportResult {
    QString filePath;
    int count = 0; // products written, the header not counted
};

// No active product to export; its text is the key "no_products".
class NoProductsToExport : public std::runtime_error {
public:
    NoProductsToExport()
        : std::runtime_error("no_products") {}
};

// Writes the active products, by name, to a new CSV file of the twelve import
// columns in the documents folder ("products_export_<epoch ms>.csv"), the
// category, brand and unit by name; and the import template (the header
// alone, "products_import_template.csv"). Both files start with the
// byte-order mark and are written whole.
class ProductExportService {
public:
    // `documentsFolder` empty: the user's documents folder.
    explicit ProductExportService(Database& db, QString documentsFolder = {});

    QString documentsFolder() const { return m_documentsFolder; }
    void setDocumentsFolder(const QString& folder) { m_documentsFolder = folder; }

    // Writes the export file. Throws NoProductsToExport, writing nothing, when
    // no product is active. `onProgress` hears (rows built, rows) now and then
    // and at the end, on the thread of `progressReceiver` while it exists.
    QCoro::Task<ExportResult>
    exportToCsv(std::function<void(qsizetype done, qsizetype total)> onProgress = {},
                QObject* progressReceiver = nullptr);

    // Writes the template, replacing an older one, and returns its path.
    // Throws csv::FileError when the folder or the file cannot be written.
    QString generateTemplate() const;

private:
    Database& m_db;
    QString m_documentsFolder;
};
