#pragma once

#include <QDebug>
#include <QString>

#include <array>
#include <optional>

// The modules of the application that a role may open. The order is fixed:
// menus list modules in it and a profile's permission set is matched in it.
enum class ModulePermission {
    dashboard,
    pos,
    order,
    salesDashboard,
    coupon,
    product,
    category,
    brand,
    unit,
    stock,
    stockTake,
    productAdjustment,
    purchase,
    returns,
    customer,
    supplier,
    contact,
    account,
    voucher,
    report,
    currency,
    asset,
    partner,
    hr,
    employee,
    employeeRole,
    onlineStore,
    setting,
    language,
    counter,
};

inline constexpr int modulePermissionCount = 30;

// Every module, in declaration order.
const std::array<ModulePermission, modulePermissionCount>& allModulePermissions();

// The name the server's profile and the profile cache use ("pos", "stockTake").
QString modulePermissionName(ModulePermission module);
// The key a role's module list stores ("pos_section", "stock_take_section").
QString modulePermissionKey(ModulePermission module);

// Exact, case-sensitive matches; nothing for an unknown text.
std::optional<ModulePermission> modulePermissionFromName(const QString& name);
std::optional<ModulePermission> modulePermissionFromKey(const QString& key);

// "ModulePermission." followed by the name, for diagnostics.
QDebug operator<<(QDebug debug, ModulePermission module);
