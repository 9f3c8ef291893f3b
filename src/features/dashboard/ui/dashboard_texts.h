#pragma once

#include <QString>

// The English and Arabic texts of the interim dashboard page.
struct DashboardTexts {
    QString signedInUser;
    QString tenant;
    QString syncState;
    QString comingSoon;

    static const DashboardTexts& english();
    static const DashboardTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const DashboardTexts& current();
};
