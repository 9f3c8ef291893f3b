#pragma once

#include "features/contacts/data/contact_import_service.h"

#include <QWidget>

#include <optional>

class ContactExportService;
class LButton;
class LNote;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// Three steps: download the template, fill it, upload it. The upload reads
// the chosen CSV file and creates its contacts, showing its progress while it
// runs and then how many were created and which rows failed and why.
class ContactImportScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ContactImportService& importer;
        ContactExportService& exporter;
    };

    // Errors listed; a line tells how many more there are.
    static constexpr int shownErrors = int(ContactImportService::keptErrors);

    explicit ContactImportScreen(Services services, QWidget* parent = nullptr);

    // Asks for a CSV file and imports it.
    void chooseAndImport();
    void importFile(const QString& path);
    void downloadTemplate();

    bool isImporting() const { return m_importing; }
    double progress() const { return m_progress; }
    const std::optional<ContactImportResult>& result() const { return m_result; }

signals:
    // An import ended, with a result or an error.
    void importFinished();

private:
    QWidget* stepCard(int step, const QString& title, QWidget* content);
    void buildTemplateStep(QVBoxLayout* column);
    void buildFillStep(QVBoxLayout* column);
    void buildUploadStep(QVBoxLayout* column);
    void buildOutcome(QVBoxLayout* column);
    void setProgress(double progress);
    void render();
    void renderErrors();

    Services m_services;
    bool m_importing = false;
    double m_progress = 0;
    std::optional<ContactImportResult> m_result;
    std::optional<QString> m_error;
    LButton* m_template = nullptr;
    LButton* m_import = nullptr;
    QWidget* m_progressRow = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_percent = nullptr;
    LNote* m_errorCard = nullptr;
    LNote* m_importedCard = nullptr;
    LNote* m_failedCard = nullptr;
    QWidget* m_errorList = nullptr;
    QVBoxLayout* m_errorLines = nullptr;
};
