#include "core/db/schema_upgrade.h"

#include "core/db/session.h"

void upgradeSchema(Session&, int, int) {}
