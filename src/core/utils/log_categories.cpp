/*
 * Defines the logging categories once for the program; each string is the name rules match.
 */
#include "core/utils/log_categories.h"

Q_LOGGING_CATEGORY(lcDb, "lumora.db")
Q_LOGGING_CATEGORY(lcSync, "lumora.sync")
Q_LOGGING_CATEGORY(lcApi, "lumora.api")
Q_LOGGING_CATEGORY(lcAuth, "lumora.auth")
Q_LOGGING_CATEGORY(lcUi, "lumora.ui")
Q_LOGGING_CATEGORY(lcPlatform, "lumora.platform")
