#pragma once

#include <QString>

// Why the database file could not be opened or written, in the terms a user
// can act on.
enum class OpenFailureCause {
    // Not a database, or damaged inside.
    damaged,
    // The file or its folder cannot be written.
    readOnly,
    diskFull,
    // Another program holds the file.
    locked,
    // The file cannot be reached or created.
    cannotOpen,
    // Anything else, such as a table that could not be created.
    other,
};

struct OpenFailure {
    // The file's full path.
    QString path;
    OpenFailureCause cause = OpenFailureCause::other;
    // SQLite's own message, for the log only.
    QString detail;
};

// The cause behind an SQLite result code (primary or extended).
OpenFailureCause openFailureCauseOf(int sqliteCode);
