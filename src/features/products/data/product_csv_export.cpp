/*
 * Turns the active products into CSV text and writes it to the documents folder, and writes a
 * template holding just the header. The export runs as one database job: it counts the products,
 * loads the names of the active categories, brands and units, then adds a line for each product as
 * the query delivers it. The text gathers in a csv::Writer and goes to disk in one step at the
 * end. Both outputs take their header from productCsvHeader(), which the import uses too.
 */
#include "features/products/data/product_csv_export.h"

#include "core/db/database.h"
#include "core/utils/csv_files.h"
#include "core/utils/log_categories.h"
#include "core/utils/ordered_json.h"
#include "core/utils/progress_relay.h"
#include "features/products/data/product_csv_import.h"

#include <QDateTime>
#include <QHash>

#include <memory>

namespace {

// Rows built between two progress reports of an export.
constexpr qsizetype exportProgressStep = 500;

QString exportText(const SqlValue& value) {
    return isNull(value) ? QString() : sqlToText(value);
}

// Loaded once for each table, so that the export loop can name a product's references without a
// further query.
QHash<QString, QString> activeNamesById(Session& session, const QString& table) {
    QHash<QString, QString> names;
    const auto rows = session.customSelect(
        QStringLiteral("SELECT id, name FROM %1 WHERE active = 1 ORDER BY rowid").arg(table));
    for (const ResultRow& row : rows)
        names.insert(sqlToText(row.values()[0]), exportText(row.values()[1]));
    return names;
}

// A null figure is written as 0, so a numeric cell is never left blank.
csv::Field exportFigure(const SqlValue& value) {
    return csv::Field::number(
        QString::fromLatin1(formatJsonReal(isNull(value) ? 0.0 : sqlToReal(value))));
}

// The id of an inactive category, brand or unit is not in the map, and value() then gives an empty
// cell.
QString exportName(const QHash<QString, QString>& names, const SqlValue& id) {
    return isNull(id) ? QString() : names.value(sqlToText(id));
}

} // namespace

ProductExportService::ProductExportService(Database& db, QString documentsFolder)
    : m_db(db)
    , m_documentsFolder(documentsFolder.isEmpty() ? csv::documentsFolder()
                                                  : std::move(documentsFolder)) {}

QCoro::Task<ExportResult>
ProductExportService::exportToCsv(std::function<void(qsizetype, qsizetype)> onProgress,
                                  QObject* progressReceiver) {
    // The job gets its own copies of the folder and the listener, so a later setDocumentsFolder()
    // does not redirect an export already started.
    const QString folder = m_documentsFolder;
    const ProgressRelay progress(std::move(onProgress), progressReceiver);
    return m_db.run([folder, progress](Session& session) {
        // The rows are written as they are read, so the export keeps the
        // file's text in memory, never every row.
        const qsizetype total = sqlToInteger(
            session.scalar(QStringLiteral("SELECT count(*) FROM products WHERE active = 1")));
        if (total == 0)
            throw NoProductsToExport();
        const auto categories = activeNamesById(session, QStringLiteral("categories"));
        const auto brands = activeNamesById(session, QStringLiteral("brands"));
        const auto units = activeNamesById(session, QStringLiteral("units"));

        const auto report = [&](qsizetype done) { progress.report(done, total); };
        csv::Writer writer;
        writer.add(productCsvHeader());
        csv::Fields fields;
        qsizetype written = 0;
        session.customSelectEach(
            QStringLiteral("SELECT code, name, name_ar, selling_price, purchase_price, quantity, "
                           "tax, discount, discount_type, category_id, brand_id, unit_id "
                           "FROM products WHERE active = 1 ORDER BY name"),
            {}, [&](const SqlValue* v) {
                // The order must match both the SELECT list and productCsvHeader(); the last three
                // values are ids replaced by names.
                fields = {exportText(v[0]),          exportText(v[1]),
                          exportText(v[2]),          exportFigure(v[3]),
                          exportFigure(v[4]),        exportFigure(v[5]),
                          exportFigure(v[6]),        exportFigure(v[7]),
                          exportText(v[8]),          exportName(categories, v[9]),
                          exportName(brands, v[10]), exportName(units, v[11])};
                writer.add(fields);
                ++written;
                // With 1200 products this reports at 500 and 1000; with 1000 it reports just at
                // 500, because the full count is left for the report after the file is written.
                if (written % exportProgressStep == 0 && written < total)
                    report(written);
            });
        const QString path = csv::pathInFolder(
            folder,
            QStringLiteral("products_export_%1.csv").arg(QDateTime::currentMSecsSinceEpoch()));
        csv::writeFile(path, writer.bytes());
        report(total);
        qCInfo(lcDb).noquote() << "product export:" << written << "products to" << path;
        return ExportResult{.filePath = path, .count = int(written)};
    });
}

QString ProductExportService::generateTemplate() const {
    const QString path =
        csv::pathInFolder(m_documentsFolder, QStringLiteral("products_import_template.csv"));
    csv::writeFile(path, csv::fileBytes({productCsvHeader()}));
    return path;
}
