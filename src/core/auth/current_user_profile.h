#pragma once

#include "core/auth/module_permission.h"
#include "core/utils/ordered_json.h"

#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// A profile answer or cache entry whose fields have the wrong type.
class ProfileFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The signed-in user and the modules the user's role may open.
struct CurrentUserProfile {
    std::optional<qint64> serverId;
    QString name;
    QString email;
    std::optional<QString> phone;
    std::optional<QString> image;
    std::optional<qint64> roleId;
    // A set in the order the modules were first met.
    QList<ModulePermission> permissions;

    // Role 1 is the administrator role and opens every module.
    static constexpr qint64 administratorRoleId = 1;

    // Nothing but the modules of a held profile opens: the empty profile has
    // none.
    bool hasPermission(ModulePermission module) const;
    // A profile read from the server or its cache names the user or the role;
    // the empty one (nothing read yet, or signed out) names neither.
    bool isHeld() const { return serverId || roleId; }
    bool isAdministrator() const { return roleId == administratorRoleId; }

    // From the tenant server's profile answer; throws ProfileFormatError.
    static CurrentUserProfile fromApiResponse(const JsonObject& profile);
    // From the cache form; throws ProfileFormatError.
    static CurrentUserProfile fromJson(const JsonObject& map);
    // The cache form: server_id, name, email, phone, image, role_id, permissions.
    JsonObject toJson() const;

    bool operator==(const CurrentUserProfile&) const = default;
};
