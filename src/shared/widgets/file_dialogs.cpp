/*
 * Routes file choices and the showing of folders through one replaceable set of three functions.
 * openCsvFile and saveCopy fetch that shared set on each call, so an Override affects the calls
 * made while it lives, and its destructor puts the earlier set back. Calls and overrides belong on
 * the GUI thread, as Qt's dialogs do.
 */
#include "shared/widgets/file_dialogs.h"

#include "core/utils/log_categories.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include <stdexcept>

namespace {

FileDialogs::Backend systemFileDialogs() {
    FileDialogs::Backend backend;
    backend.chooseFileToOpen = [](QWidget* parent, const QString& title, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, {}, filter);
    };
    backend.chooseFileToSave = [](QWidget* parent, const QString& title,
                                  const QString& suggestedPath, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, title, suggestedPath, filter);
    };
    backend.revealFolder = [](const QString& folder) {
        // A folder that cannot be shown is only logged, so saveCopy still returns its path.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            qCWarning(lcPlatform).noquote() << "FileDialogs: cannot show the folder" << folder;
    };
    return backend;
}

// The set is built on first use and returned by reference, so what Override assigns through it is
// seen by later calls.
FileDialogs::Backend& fileDialogsInForce() {
    static FileDialogs::Backend backend = systemFileDialogs();
    return backend;
}

} // namespace

QString FileDialogs::csvFilter() {
    return QStringLiteral("CSV (*.csv)");
}

std::optional<QString> FileDialogs::openCsvFile(QWidget* parent, const QString& title) {
    const QString path = fileDialogsInForce().chooseFileToOpen(parent, title, csvFilter());
    if (path.isEmpty())
        return std::nullopt;
    return QFileInfo(path).absoluteFilePath();
}

std::optional<QString> FileDialogs::saveCopy(QWidget* parent, const QString& title,
                                             const QString& source) {
    const Backend& backend = fileDialogsInForce();
    const QString chosen = backend.chooseFileToSave(parent, title, source, csvFilter());
    if (chosen.isEmpty())
        return std::nullopt;
    const QFileInfo target(chosen);
    const QString targetPath = target.absoluteFilePath();
    // The file itself: removing it first would lose it.
    if (target.exists() && target.canonicalFilePath() == QFileInfo(source).canonicalFilePath()) {
        // Canonical paths have links and dots resolved, so the source is recognised under another
        // spelling too.
        backend.revealFolder(target.absolutePath());
        return targetPath;
    }
    // QFile::copy refuses to overwrite, so a file of that name has to be removed first.
    if (target.exists() && !QFile::remove(targetPath))
        throw std::runtime_error(QStringLiteral("Cannot replace %1")
                                     .arg(QDir::toNativeSeparators(targetPath))
                                     .toStdString());
    QFile file(source);
    if (!file.copy(targetPath))
        throw std::runtime_error(QStringLiteral("Cannot copy %1 to %2: %3")
                                     .arg(QDir::toNativeSeparators(source),
                                          QDir::toNativeSeparators(targetPath), file.errorString())
                                     .toStdString());
    backend.revealFolder(target.absolutePath());
    return targetPath;
}

// The whole current set is copied before the change, so overrides may nest: each restores what it
// found, provided the last one built is destroyed first.
FileDialogs::Override::Override(Backend backend)
    : m_previous(fileDialogsInForce()) {
    Backend& inForce = fileDialogsInForce();
    // An empty std::function tests false, so that member stays as it was; inside another override
    // that is the outer one's answer.
    if (backend.chooseFileToOpen)
        inForce.chooseFileToOpen = std::move(backend.chooseFileToOpen);
    if (backend.chooseFileToSave)
        inForce.chooseFileToSave = std::move(backend.chooseFileToSave);
    if (backend.revealFolder)
        inForce.revealFolder = std::move(backend.revealFolder);
}

FileDialogs::Override::~Override() {
    fileDialogsInForce() = std::move(m_previous);
}
