/*
 * Builds a user profile from two JSON shapes and writes one of them back. fromApiResponse() reads
 * the server's answer, with its nested role and split name; fromJson() reads the flat form that
 * toJson() writes. Both go through the same typed readers, which throw ProfileFormatError on a
 * wrong type, and through permissionsFrom(), which turns module names into the permission set.
 */
#include "core/auth/current_user_profile.h"

#include "core/utils/log_categories.h"

#include <QDebug>

namespace {

[[noreturn]] void fail(const QString& message) {
    throw ProfileFormatError(message.toStdString());
}

// Null gives no value, while any other non-integer throws, so a malformed id is not mistaken for a
// missing one.
std::optional<qint64> optionalInteger(const JsonObject& object, const QString& key) {
    const JsonValue value = object.value(key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isInteger())
        fail(QStringLiteral("'%1' must be an integer").arg(key));
    return value.toInteger();
}

std::optional<QString> optionalText(const JsonObject& object, const QString& key) {
    const JsonValue value = object.value(key);
    if (value.isNull())
        return std::nullopt;
    if (!value.isString())
        fail(QStringLiteral("'%1' must be a text").arg(key));
    return value.toString();
}

// Unknown names are skipped and repeats dropped, keeping first-met order: ["pos", "xyz", "order",
// "pos"] gives pos, order.
QList<ModulePermission> permissionsFrom(const JsonArray& names) {
    QList<ModulePermission> permissions;
    for (const JsonValue& element : names) {
        const auto module = modulePermissionFromName(jsonText(element));
        if (module && !permissions.contains(*module))
            permissions.append(*module);
    }
    return permissions;
}

// `role.modules` arrives as a list or as the JSON text of one; a list that
// cannot be read gives no module.
JsonArray roleModules(const JsonValue& role) {
    if (role.isNull())
        return {};
    if (!role.isObject())
        fail(QStringLiteral("'role' must be an object"));
    // From here on a bad value costs only the modules, not the whole profile: a number, for
    // instance, gives an empty list, whereas a role of the wrong type has thrown above.
    const JsonValue modules = role["modules"];
    if (modules.isArray())
        return modules.toArray();
    if (!modules.isString())
        return {};
    JsonValue decoded;
    try {
        decoded = parseJson(modules.toString().toUtf8());
    } catch (const JsonParseError& error) {
        qCWarning(lcAuth) << "The profile's module list is not JSON, read as no module:"
                          << error.what();
        return {};
    }
    // The text "null" is read as no module without a warning.
    if (!decoded.isNull() && !decoded.isArray())
        qCWarning(lcAuth) << "The profile's module list is not a list, read as no module";
    return decoded.toArray();
}

// Null becomes an empty text here, so that it adds nothing to the joined name.
QString memberText(const JsonObject& object, const QString& key) {
    const JsonValue value = object.value(key);
    return value.isNull() ? QString() : jsonText(value);
}

// The counterpart of the optional readers: a missing value is written as null, which they read
// back as missing.
JsonValue orNull(const std::optional<qint64>& value) {
    return value ? JsonValue(*value) : JsonValue();
}

JsonValue orNull(const std::optional<QString>& value) {
    return value ? JsonValue(*value) : JsonValue();
}

} // namespace

bool CurrentUserProfile::hasPermission(ModulePermission module) const {
    // An administrator passes even with an empty permission list; a profile without a role id is
    // not one.
    return isAdministrator() || permissions.contains(module);
}

CurrentUserProfile CurrentUserProfile::fromApiResponse(const JsonObject& profile) {
    CurrentUserProfile result;
    result.permissions = permissionsFrom(roleModules(profile.value("role")));
    result.serverId = optionalInteger(profile, "id");
    // The trim removes the joining space when a part is missing: null and "Ann" give "Ann", two
    // nulls give an empty name.
    result.name = (memberText(profile, "f_name") + QLatin1Char(' ') + memberText(profile, "l_name"))
                      .trimmed();
    result.email = optionalText(profile, "email").value_or(QString());
    result.phone = optionalText(profile, "phone");
    result.image = optionalText(profile, "image");
    // This id, not the role object, decides isAdministrator().
    result.roleId = optionalInteger(profile, "role_id");
    return result;
}

CurrentUserProfile CurrentUserProfile::fromJson(const JsonObject& map) {
    const JsonValue permissions = map.value("permissions");
    // Null is let through as an empty set; only another type is refused.
    if (!permissions.isNull() && !permissions.isArray())
        fail(QStringLiteral("'permissions' must be a list"));

    CurrentUserProfile result;
    result.permissions = permissionsFrom(permissions.toArray());
    result.serverId = optionalInteger(map, "server_id");
    result.name = optionalText(map, "name").value_or(QString());
    result.email = optionalText(map, "email").value_or(QString());
    result.phone = optionalText(map, "phone");
    result.image = optionalText(map, "image");
    result.roleId = optionalInteger(map, "role_id");
    return result;
}

JsonObject CurrentUserProfile::toJson() const {
    JsonArray names;
    // Written as names rather than enum numbers, the form permissionsFrom() looks up, and in held
    // order, so that a reread profile compares equal.
    for (const ModulePermission module : permissions)
        names.append(modulePermissionName(module));
    return JsonObject{
        {"server_id", orNull(serverId)}, {"name", name},           {"email", email},
        {"phone", orNull(phone)},        {"image", orNull(image)}, {"role_id", orNull(roleId)},
        {"permissions", names},
    };
}
