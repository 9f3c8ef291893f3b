#pragma once

// Database files that cannot be opened or written, made for real in a
// temporary folder, and the checksum that shows a file was left alone.

#include "support/raw_sqlite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>

#include <memory>

#include <sys/fsuid.h>
#include <unistd.h>

enum class Unusable { randomBytes, readOnlyFile, readOnlyFolder, locked };

inline QByteArray fileChecksum(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// File permissions only bind an unprivileged user: under root, this thread
// (and the threads it starts from now on, such as a database's worker) checks
// them as "nobody", the owner of `folder` and all it holds, until the end.
class UnprivilegedFileAccess {
public:
    explicit UnprivilegedFileAccess(const QString& folder) {
        if (geteuid() != 0)
            return;
        constexpr uid_t nobody = 65534;
        chownTree(folder, nobody);
        setfsuid(nobody);
        m_active = true;
    }
    ~UnprivilegedFileAccess() {
        if (m_active)
            setfsuid(0);
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

private:
    static void chownTree(const QString& folder, uid_t owner) {
        [[maybe_unused]] int rc = chown(QFile::encodeName(folder).constData(), owner, owner);
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            rc = chown(QFile::encodeName(it.next()).constData(), owner, owner);
    }
    bool m_active = false;
};

// Turns the database file at `path` (a good file of the current schema, made
// before) into one that cannot be used in the way `kind` says. The returned
// object holds a lock while it lives, for `locked`.
inline std::unique_ptr<RawSqlite> makeUnusable(const QString& path, Unusable kind) {
    const QString folder = QFileInfo(path).absolutePath();
    switch (kind) {
    case Unusable::randomBytes: {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray bytes(8192, Qt::Uninitialized);
        QRandomGenerator generator(27);
        for (char& byte : bytes)
            byte = char(generator.generate());
        file.write(bytes);
        return nullptr;
    }
    case Unusable::readOnlyFile:
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        return nullptr;
    case Unusable::readOnlyFolder:
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup);
        return nullptr;
    case Unusable::locked: {
        auto holder = std::make_unique<RawSqlite>(path);
        holder->exec("BEGIN EXCLUSIVE");
        return holder;
    }
    }
    return nullptr;
}

// Undoes makeUnusable where that is possible (not for random bytes).
inline void makeUsableAgain(const QString& path, Unusable kind,
                            std::unique_ptr<RawSqlite>& holder) {
    const QString folder = QFileInfo(path).absolutePath();
    if (kind == Unusable::readOnlyFile)
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    if (kind == Unusable::readOnlyFolder)
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (holder)
        holder->exec("ROLLBACK");
    holder.reset();
}
