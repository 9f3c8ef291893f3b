#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The one way screens ask the user for a file: a CSV file to open, or a place
// to keep a copy of a file the application wrote (an export, a template), whose
// folder is then shown. The application answers with Qt's file dialogs and the
// desktop's file manager; a test replaces them for its lifetime with a
// FileDialogs::Override that answers with real paths.
class FileDialogs {
public:
    // What the seam asks of the system. An empty answer means cancelled.
    struct Backend {
        std::function<QString(QWidget* parent, const QString& title, const QString& filter)>
            chooseFileToOpen = {};
        std::function<QString(QWidget* parent, const QString& title, const QString& suggestedPath,
                              const QString& filter)>
            chooseFileToSave = {};
        std::function<void(const QString& folder)> revealFolder = {};
    };

    // The full path of the CSV file the user chose, or none when cancelled.
    static std::optional<QString> openCsvFile(QWidget* parent, const QString& title);

    // Asks where to keep a copy of the file at `source` (offering its name in
    // the folder it is in), copies it there, replacing a file of that name,
    // and shows the folder. Completes with the copy's path, or none when
    // cancelled; choosing the file itself copies nothing and shows its folder.
    // Throws std::runtime_error when the copy cannot be made.
    static std::optional<QString> saveCopy(QWidget* parent, const QString& title,
                                           const QString& source);

    // Replaces the backend while it lives; a member left empty keeps the
    // application's answer for it.
    class Override {
    public:
        explicit Override(Backend backend);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        Backend m_previous;
    };

    // The filter of CSV files the open dialog offers.
    static QString csvFilter();
};
