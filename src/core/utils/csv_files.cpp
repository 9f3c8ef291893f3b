/*
 * Finds the documents folder and builds paths for files to be written, making their folder on the
 * way.
 */
#include "core/utils/csv_files.h"

#include <QDir>
#include <QStandardPaths>

namespace csv {

QString documentsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString pathInFolder(const QString& folder, const QString& fileName) {
    // Checked first, because QDir takes an empty path as the current directory.
    if (folder.isEmpty())
        throw FileError(FileError::Kind::cannotWrite, fileName,
                        QStringLiteral("no documents folder"));
    const QString path = QDir(folder).filePath(fileName);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw FileError(FileError::Kind::cannotWrite, path,
                        QStringLiteral("the folder cannot be made"));
    return path;
}

} // namespace csv
