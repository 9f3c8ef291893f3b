#pragma once

#include "shared/theme/shell_colors.h"

class QApplication;

// Puts a look into force: the palette, the style sheet of the shared
// components and the colours that painted widgets read.
void applyShellTheme(QApplication& app, const ShellColors& colors);
