#pragma once

#include "shared/theme/shell_colors.h"

class QApplication;
struct TypeScale;

// Puts a look into force: the palette, the style sheet of the shared
// components (for the colours and the reading language in force) and the
// colours that painted widgets read. Called again on every change of theme
// mode, system palette or language; open widgets follow. The first call
// also puts in force, once, the shade behind modal dialogs and the wheel
// that steps only a focused field (shared/widgets/focused_wheel.h).
void applyShellTheme(QApplication& app, const ShellColors& colors);

// The application's style sheet for a look: text roles, tones, hues and
// components (shared/theme/look.h) in the given colours and type scale.
QString shellStyleSheet(const ShellColors& colors, const TypeScale& scale);
