/*
 * Maps each module to its name and its storage key through one constant table. Going from a module
 * to its texts indexes the table by enum value, while going from a text to a module scans the
 * rows. The rows must therefore stand in the enum's declaration order. A new module needs an
 * enumerator, a row at the same position and a higher modulePermissionCount.
 */
#include "core/auth/module_permission.h"

namespace {

// One table row. Should the table hold fewer rows than modulePermissionCount, it would still
// compile, with null texts in the rows left over; too many rows fail to compile.
struct ModuleInfo {
    ModulePermission module;
    const char* name;
    const char* key;
};

// Keys are the names in snake case with "_section"; `returns` keeps the key
// the roles have always stored.
constexpr std::array<ModuleInfo, modulePermissionCount> moduleTable{{
    {ModulePermission::dashboard, "dashboard", "dashboard_section"},
    {ModulePermission::pos, "pos", "pos_section"},
    {ModulePermission::order, "order", "order_section"},
    {ModulePermission::salesDashboard, "salesDashboard", "sales_dashboard_section"},
    {ModulePermission::coupon, "coupon", "coupon_section"},
    {ModulePermission::product, "product", "product_section"},
    {ModulePermission::category, "category", "category_section"},
    {ModulePermission::brand, "brand", "brand_section"},
    {ModulePermission::unit, "unit", "unit_section"},
    {ModulePermission::stock, "stock", "stock_section"},
    {ModulePermission::stockTake, "stockTake", "stock_take_section"},
    {ModulePermission::productAdjustment, "productAdjustment", "product_adjustment_section"},
    {ModulePermission::purchase, "purchase", "purchase_section"},
    {ModulePermission::returns, "returns", "return_section"},
    {ModulePermission::customer, "customer", "customer_section"},
    {ModulePermission::supplier, "supplier", "supplier_section"},
    {ModulePermission::contact, "contact", "contact_section"},
    {ModulePermission::account, "account", "account_section"},
    {ModulePermission::voucher, "voucher", "voucher_section"},
    {ModulePermission::report, "report", "report_section"},
    {ModulePermission::currency, "currency", "currency_section"},
    {ModulePermission::asset, "asset", "asset_section"},
    {ModulePermission::partner, "partner", "partner_section"},
    {ModulePermission::hr, "hr", "hr_section"},
    {ModulePermission::employee, "employee", "employee_section"},
    {ModulePermission::employeeRole, "employeeRole", "employee_role_section"},
    {ModulePermission::onlineStore, "onlineStore", "online_store_section"},
    {ModulePermission::setting, "setting", "setting_section"},
    {ModulePermission::language, "language", "language_section"},
    {ModulePermission::counter, "counter", "counter_section"},
}};

// Relies on row order: stockTake has the value 10 and is found in row 10. The index is not
// checked, so the module must be a declared enumerator.
const ModuleInfo& info(ModulePermission module) {
    return moduleTable[static_cast<std::size_t>(module)];
}

} // namespace

const std::array<ModulePermission, modulePermissionCount>& allModulePermissions() {
    // Filled on the first call and kept until the program ends, so the returned reference stays
    // valid. The order is that of the table rows.
    static const auto modules = [] {
        std::array<ModulePermission, modulePermissionCount> result{};
        for (std::size_t i = 0; i < moduleTable.size(); ++i)
            result[i] = moduleTable[i].module;
        return result;
    }();
    return modules;
}

QString modulePermissionName(ModulePermission module) {
    return QString::fromLatin1(info(module).name);
}

QString modulePermissionKey(ModulePermission module) {
    return QString::fromLatin1(info(module).key);
}

// Takes names only: "stockTake" is found, "stock_take_section" is not. A profile's module list is
// read through this lookup, which is why unknown modules drop out there.
std::optional<ModulePermission> modulePermissionFromName(const QString& name) {
    for (const ModuleInfo& entry : moduleTable) {
        if (name == QLatin1String(entry.name))
            return entry.module;
    }
    return std::nullopt;
}

// Compares with the stored key instead of deriving it from the name, because the two can differ:
// "return_section" belongs to `returns`.
std::optional<ModulePermission> modulePermissionFromKey(const QString& key) {
    for (const ModuleInfo& entry : moduleTable) {
        if (key == QLatin1String(entry.key))
            return entry.module;
    }
    return std::nullopt;
}

QDebug operator<<(QDebug debug, ModulePermission module) {
    // Restores the caller's quoting and spacing on return; without it, noquote() and nospace()
    // would carry over to whatever is streamed next.
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << "ModulePermission." << modulePermissionName(module);
    return debug;
}
