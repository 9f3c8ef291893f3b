#pragma once

#include <QString>

// The English and Arabic texts of the login and registration screens.
struct AuthTexts {
    // Login
    QString welcomeBack;
    QString login;
    QString tenantDomain;
    QString tenantDomainHint;
    QString tenantDomainRequired;
    QString emailOrUsername;
    QString password;
    QString loginPasswordTooShort;
    QString forgotPassword;
    QString signIn;
    QString dontHaveAccount;
    QString createAccount;
    // The language toggle names the other language.
    QString otherLanguage;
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
    QString registerPasswordTooShort;
    QString confirmPassword;
    QString agreeToTerms;
    QString back;
    QString passwordsDoNotMatch;
    QString registrationSuccessful;

    static const AuthTexts& english();
    static const AuthTexts& arabic();
    // English for "en", Arabic for every other language.
    static const AuthTexts& forLanguage(const QString& languageCode);
    // The texts of the language in force (the default QLocale's).
    static const AuthTexts& current();
};
