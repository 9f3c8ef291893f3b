#pragma once

#include "features/contacts/data/contact_export_service.h"

#include <QWidget>

#include <optional>

class LButton;
class LNote;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// A line of muted text explaining a card of the export and import screens.
QLabel* contactCsvLine(const QString& text, QWidget* parent);

// Writes the import template and offers to keep a copy of it where the user
// chooses; a failure shows in a message bar. `button`, which asked for it,
// shows it is busy meanwhile, and a second ask while it is does nothing. The
// export and the import screens both offer it.
void downloadContactTemplate(QWidget* screen, LButton* button, ContactExportService& exporter);

// Writes every contact into a CSV file, or the import template, and offers
// to keep a copy of the file where the user chooses. At most one outcome
// card shows: the last export's result or its error.
class ContactExportScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ContactExportService& exporter;
    };

    explicit ContactExportScreen(Services services, QWidget* parent = nullptr);

    void startExport();
    void downloadTemplate();
    void shareResult();

    bool isExporting() const { return m_exporting; }
    const std::optional<ContactExportResult>& result() const { return m_result; }

signals:
    // An export ended, with a result or an error.
    void exportFinished();

private:
    void buildTemplateCard(QVBoxLayout* column);
    void buildExportPart(QVBoxLayout* column);
    void render();

    Services m_services;
    bool m_exporting = false;
    double m_progress = 0;
    std::optional<ContactExportResult> m_result;
    std::optional<QString> m_error;
    LButton* m_template = nullptr;
    LButton* m_export = nullptr;
    QProgressBar* m_progressBar = nullptr;
    LNote* m_errorCard = nullptr;
    LNote* m_resultCard = nullptr;
    LButton* m_share = nullptr;
};
