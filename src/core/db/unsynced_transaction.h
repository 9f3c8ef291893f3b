#pragma once

#include "core/db/session.h"

#include <sqlite3.h>

#include <utility>

// Session::transaction(), but the commit does not wait for the disk: the
// writes outlive the program being stopped at any point, and a power loss may
// take the latest of them back, each transaction whole. Only for writes a
// later run can do again, such as the push's outcome records (a lost one
// means the change is sent again under its key). The file stays whole either
// way (the write-ahead log, which the file keeps from then on while open);
// every other commit still waits for the disk.
// Inside a transaction, it is a savepoint of that transaction.
template <class F> auto transactionWithoutDiskWait(Session& session, F&& work) {
    if (session.inTransaction())
        return session.transaction(std::forward<F>(work));
    // The log is taken up here, by the first such writer, so that opening a
    // file never changes it; closing the file writes the log back into it.
    session.customStatement(QStringLiteral("PRAGMA journal_mode = WAL"));
    session.customStatement(QStringLiteral("PRAGMA synchronous = NORMAL"));
    struct Restore {
        sqlite3* connection;
        ~Restore() {
            sqlite3_exec(connection, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        }
    } restore{session.connection()};
    return session.transaction(std::forward<F>(work));
}
