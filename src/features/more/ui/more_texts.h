#pragma once

#include <QString>

// The English and Arabic texts of the More screen.
struct MoreTexts {
    QString allModules;

    static const MoreTexts& english();
    static const MoreTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const MoreTexts& current();
};
