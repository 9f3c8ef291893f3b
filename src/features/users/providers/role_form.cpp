/*
 * Fills, edits and checks a role's name and module list as plain values, changing nothing but the
 * list handed to tick.
 */
#include "features/users/providers/role_form.h"

namespace role_form {

Fields shown(const std::optional<UserRole>& role) {
    if (!role)
        return {};
    return {.name = role->name, .permissions = role->permissions};
}

// Unticking a module and ticking it again moves it to the end: from pos, dashboard, toggling pos
// twice gives dashboard, pos.
void tick(QList<ModulePermission>& chosen, ModulePermission module, bool on) {
    if (on && !chosen.contains(module))
        chosen.append(module);
    else if (!on)
        chosen.removeAll(module);
}

QList<ModulePermission> everyModule() {
    return QList<ModulePermission>(allModulePermissions().begin(), allModulePermissions().end());
}

Check check(const Fields& typed) {
    if (typed.name.trimmed().isEmpty())
        return {.refusal = Refusal::nameRequired};
    if (typed.permissions.isEmpty())
        return {.refusal = Refusal::noPermission};
    return {.record = Record{.name = typed.name.trimmed(), .permissions = typed.permissions}};
}

} // namespace role_form
