// Depends on nothing: not part of the loop.
#include "core/db/database.h"
