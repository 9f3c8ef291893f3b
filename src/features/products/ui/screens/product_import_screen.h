#pragma once

#include "features/products/data/product_csv_import.h"

#include <QWidget>

#include <optional>

class LNote;
class LButton;
class LCard;
class ProductExportService;
class QGridLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class TapFrame;

// The product import (route "product-import"): a CSV file chosen through the
// file dialogs, imported with a progress bar, then the result and the first
// 50 errors; its "Template" action writes the import template and offers to
// keep a copy of it.
class ProductImportScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ProductImportService& importer;
        ProductExportService& exporter;
    };

    // Errors listed in the table; the rest are counted below it.
    static constexpr int listedErrors = int(ProductImportService::keptErrors);

    explicit ProductImportScreen(Services services, QWidget* parent = nullptr);

    // Asks for a file; a chosen one replaces the earlier, clearing the outcome.
    void pickFile();
    // Imports the chosen file; nothing without one or while an import runs.
    void startImport();
    // Writes the template, says where, and offers to keep a copy of it.
    void downloadTemplate();

    bool isImporting() const { return m_importing; }
    double progress() const { return m_progress; }

private:
    void buildPickArea(QVBoxLayout* column);
    void buildOutcome(QVBoxLayout* column);
    void render();
    void renderProgress();
    void renderErrors();

    Services m_services;
    std::optional<QString> m_filePath;
    bool m_importing = false;
    double m_progress = 0.0;
    std::optional<ImportResult> m_result;
    std::optional<QString> m_error;

    TapFrame* m_pickArea;
    QLabel* m_pickIcon;
    QLabel* m_pickTitle;
    QLabel* m_fileName;
    LButton* m_importButton;
    QWidget* m_progressBox;
    QProgressBar* m_progressBar;
    QLabel* m_progressText;
    LNote* m_errorNote;
    LCard* m_resultCard;
    QLabel* m_importedChip;
    QLabel* m_errorChip;
    QWidget* m_errorTable;
    QGridLayout* m_errorRows;
    QLabel* m_moreErrors;
};
