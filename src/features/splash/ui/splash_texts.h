#pragma once

#include <QString>

// The English and Arabic texts of the splash screen.
struct SplashTexts {
    // The application's name in Latin and in Arabic letters, shown together.
    QString name;
    QString arabicName;

    static const SplashTexts& english();
    static const SplashTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const SplashTexts& current();
};
