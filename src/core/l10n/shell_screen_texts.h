#pragma once

#include <QString>

// The English and Arabic texts of the start-up, sign-in, registration and
// navigation screens and of the shared components.
struct ShellScreenTexts {
    // Login
    QString welcomeBack;
    QString login;
    QString tenantDomain;
    QString tenantDomainRequired;
    QString emailOrUsername;
    QString password;
    QString forgotPassword;
    QString signIn;
    QString dontHaveAccount;
    QString createAccount;
    // Onboarding
    QString skip;
    QString next;
    QString getStarted;
    QString onboardingTitle1;
    QString onboardingBody1;
    QString onboardingTitle2;
    QString onboardingBody2;
    QString onboardingTitle3;
    QString onboardingBody3;
    QString onboardingTitle4;
    QString onboardingBody4;
    // Registration
    QString businessInformation;
    QString accountInformation;
    QString createYourAccount;
    QString businessName;
    QString subdomain;
    QString subdomainHint;
    QString yourStoreUrl;
    QString subdomainTaken;
    QString continueLabel;
    QString fieldRequired;
    QString subdomainInvalid;
    QString fullName;
    QString email;
    QString confirmPassword;
    QString agreeToTerms;
    QString back;
    QString passwordsDoNotMatch;
    QString registrationSuccessful;
    // Navigation
    QString home;
    QString orders;
    QString accounts;
    QString products;
    QString contacts;
    QString vouchers;
    QString purchase;
    QString reports;
    QString stockTake;
    QString hrPayroll;
    QString fixedAssets;
    QString partners;
    QString currency;
    QString tax;
    QString users;
    QString serviceItems;
    QString settings;
    QString categories;
    QString brands;
    QString units;
    QString salesReturns;
    QString purchaseReturns;
    QString stockManagement;
    QString more;
    QString pointOfSale;
    QString logout;
    QString logoutConfirm;
    QString pendingSync;
    QString syncComplete;
    QString pressAgainToExit;
    QString allModules;
    // Shared components
    QString cancel;
    QString confirm;
    QString search;
    // The page "dashboard" shows until the dashboard screen exists.
    QString signedInUser;
    QString tenant;
    QString syncState;
    QString dashboardComingSoon;

    static const ShellScreenTexts& english();
    static const ShellScreenTexts& arabic();
    // English for "en", Arabic for every other language.
    static const ShellScreenTexts& forLanguage(const QString& languageCode);
    // The texts of the language in force (the default QLocale's).
    static const ShellScreenTexts& current();
};
