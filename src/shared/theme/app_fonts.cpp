/*
 * Registers the two Tajawal files with Qt, then sets the application font; the second step runs
 * even if the first failed.
 */
#include "shared/theme/app_fonts.h"
#include "core/utils/log_categories.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QFontDatabase>

bool loadAppFonts() {
    const bool loaded = registerAppFonts();
    useAppFont();
    return loaded;
}

bool registerAppFonts() {
    bool loaded = true;
    for (const char* file :
         {":/assets/fonts/Tajawal-Regular.ttf", ":/assets/fonts/Tajawal-Bold.ttf"}) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0) {
            qCWarning(lcUi).noquote() << "Fonts: cannot load" << file;
            // Carries on after a failure, so the other file still gets its chance.
            loaded = false;
        }
    }
    return loaded;
}

void useAppFont() {
    QFont font(QStringLiteral("Tajawal"));
    font.setPixelSize(14);
    QApplication::setFont(font);
}
