/*
 * Groups SQLite result codes into open-failure causes with a stateless switch.
 */
#include "core/db/open_failure.h"

#include <sqlite3.h>

OpenFailureCause openFailureCauseOf(int sqliteCode) {
    // The low byte is the primary code: SQLITE_IOERR_READ, 266, becomes 10, SQLITE_IOERR.
    switch (sqliteCode & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return OpenFailureCause::damaged;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return OpenFailureCause::readOnly;
    case SQLITE_FULL:
        return OpenFailureCause::diskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenFailureCause::locked;
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
    case SQLITE_AUTH:
        return OpenFailureCause::cannotOpen;
    // SQLITE_OK lands here too, so the result does not tell success from failure.
    default:
        return OpenFailureCause::other;
    }
}
