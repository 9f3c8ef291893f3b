#pragma once

#include "shared/theme/shell_colors.h"

class QApplication;
struct TypeScale;

// Puts a look into force: the palette, the style sheet of the shared
// components (for the colours and the reading language in force) and the
// colours that painted widgets read. Called again on every change of theme
// mode, system palette or language; open widgets follow.
void applyShellTheme(QApplication& app, const ShellColors& colors);

// The application's style sheet for a look: text roles, tones, hues and
// components (shared/theme/look.h) in the given colours and type scale.
QString shellStyleSheet(const ShellColors& colors, const TypeScale& scale);
