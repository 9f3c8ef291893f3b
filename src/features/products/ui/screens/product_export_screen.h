#pragma once

#include "features/products/data/product_csv_export.h"

#include <QWidget>

#include <optional>

class LNote;
class LButton;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The product export (route "product-export"): writes the active products to
// a CSV file in the documents folder with a progress bar, says how many and
// where, and offers to keep a copy of the file where the user chooses.
class ProductExportScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ProductExportService& exporter;
    };

    explicit ProductExportScreen(Services services, QWidget* parent = nullptr);

    void startExport();
    // Offers to keep a copy of the written file; its folder is then shown.
    void shareFile();

    bool isExporting() const { return m_exporting; }

private:
    void buildExportPart(QVBoxLayout* column);
    void buildOutcome(QVBoxLayout* column);
    void render();

    Services m_services;
    bool m_exporting = false;
    std::optional<ExportResult> m_result;
    std::optional<QString> m_error;

    LButton* m_exportButton;
    QProgressBar* m_progressBar;
    LNote* m_errorNote;
    QWidget* m_resultBox;
    QLabel* m_count;
    QLabel* m_path;
};
