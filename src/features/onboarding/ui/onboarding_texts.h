#pragma once

#include <QString>

// The English and Arabic texts of the language picker and the onboarding pages.
struct OnboardingTexts {
    // The picker shows both languages before either is chosen.
    QString chooseLanguage;
    QString arabicName;
    QString arabicNameTranslated;
    QString englishName;
    QString englishNameTranslated;
    QString skip;
    QString next;
    QString getStarted;
    QString title1;
    QString body1;
    QString title2;
    QString body2;
    QString title3;
    QString body3;
    QString title4;
    QString body4;

    static const OnboardingTexts& english();
    static const OnboardingTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const OnboardingTexts& current();
};
