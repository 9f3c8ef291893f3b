#pragma once

#include <SQLiteCpp/Database.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The simulator's data: roles with their modules, users, issued tokens and
// registered businesses, in one SQLite file.
class TenantStore {
public:
    struct User {
        qint64 id = 0;
        QString firstName;
        QString lastName;
        QString email;
        QString phone;
        qint64 roleId = 0;
    };

    // Opens (and on first use creates) the file; the demo users get
    // `password` whenever the simulator starts.
    struct Role {
        qint64 id = 0;
        QString name;
        QStringList modules;
    };

    TenantStore(const QString& file, const QString& password);

    // The file's connection, shared with the store of business records.
    SQLite::Database& database() { return m_db; }

    std::optional<User> authenticate(const QString& emailOrName, const QString& password);
    QString issueToken(qint64 userId);
    std::optional<User> userForToken(const QString& token);
    void revokeToken(const QString& token);
    QStringList roleModules(qint64 roleId);
    QList<Role> roles();

    bool isSubdomainTaken(const QString& subdomain);
    bool isOwnerEmailTaken(const QString& email);
    void registerBusiness(const QJsonObject& request);

private:
    void createSchema();
    void seed(const QString& password);
    static QString hashPassword(const QString& password, const QString& salt);

    SQLite::Database m_db;
};
