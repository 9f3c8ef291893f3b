#pragma once

#include <QString>
#include <QUrl>

class Preferences;

// The product's web site and support address the settings screen's About
// section opens, each a setting with a default.
struct AboutLinks {
    static inline const QString websiteKey = QStringLiteral("about_website");
    static inline const QString supportEmailKey = QStringLiteral("about_support_email");
    static inline const QString defaultWebsite = QStringLiteral("https://lumora-pos.example");
    static inline const QString defaultSupportEmail = QStringLiteral("support@lumora-pos.example");

    QString website;
    QString supportEmail;

    static AboutLinks read(const Preferences& preferences);

    QUrl home() const { return QUrl(website); }
    // The site's page at that path ("/privacy", "/terms").
    QUrl page(const QString& path) const;
    QUrl mail() const { return QUrl(QStringLiteral("mailto:") + supportEmail); }
};
