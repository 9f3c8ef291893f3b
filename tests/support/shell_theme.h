#pragma once

#include "shared/theme/shell_colors.h"
#include "shared/theme/theme_applier.h"

#include <QApplication>
#include <QScopeGuard>

// The application's theme in the given colours for one test: its style sheet
// and current colours, back to the plain light look when the returned guard
// goes, so the next test starts unstyled.
[[nodiscard]] inline auto shellThemeForTest(const ShellColors& colors) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    applyShellTheme(*app, colors);
    return qScopeGuard([app] {
        app->setStyleSheet({});
        ShellColors::setCurrent(ShellColors::light());
    });
}
