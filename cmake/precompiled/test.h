// Precompiled for the test programs: core.h, Qt Test and, for the programs
// that draw, ui.h.
#include "core.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef QT_WIDGETS_LIB
#include "ui.h"
#endif
