#pragma once

#include "core/db/table.h"

struct AdminRole;
struct AdminRolesCompanion;
using AdminRolesTable = Table<AdminRole, AdminRolesCompanion>;

// A user role and the module keys (a JSON list) its users may open.
struct AdminRole : RowBase<AdminRole> {
    QString id;
    std::optional<QString> serverId;
    QString name;
    QString modules;
    bool active = true;
    bool isSystem = false;
    bool synced = false;
    QDateTime createdAt;

    static const AdminRolesTable& table();
};

struct AdminRolesCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> name{};
    Value<QString> modules{};
    Value<bool> active{};
    Value<bool> isSystem{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static AdminRolesCompanion insert(QString id, QString name) {
        AdminRolesCompanion c;
        c.id = std::move(id);
        c.name = std::move(name);
        return c;
    }
};
