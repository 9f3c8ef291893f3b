#pragma once

#include "core/db/app_database.h"

#include <qcoro/qcorotask.h>

// The local id of the row of `table` whose server id is `serverId`; the
// server id itself when no row has it, so the screen it opens shows its
// empty state. `table` is one of the fixed names the reports open.
QCoro::Task<QString> localIdForServerId(AppDatabase& db, QString table, QString serverId);
