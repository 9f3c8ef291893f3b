#pragma once

#include "features/users/data/user_repository.h"

#include <QList>
#include <QString>

#include <optional>

// The role sheet's fields and checks, without widgets: the name is required
// and at least one module chosen. The modules keep the order they were
// ticked in.
namespace role_form {

struct Fields {
    QString name{};
    QList<ModulePermission> permissions{};
};

// What the sheet shows first: a stored role's name and modules, or nothing.
Fields shown(const std::optional<UserRole>& role);

// A tick appends the module (once), an untick removes it.
void tick(QList<ModulePermission>& chosen, ModulePermission module, bool on);
// Every module, in their own order, as "Select all" chooses them.
QList<ModulePermission> everyModule();

// Why the save is refused: the name left empty, or no module chosen.
enum class Refusal { nameRequired, noPermission };

// What the save writes.
struct Record {
    QString name{};
    QList<ModulePermission> permissions{};
};

struct Check {
    std::optional<Refusal> refusal{};
    // What the save writes when the fields pass.
    std::optional<Record> record{};
};
// The name is checked first: a blank name is refused whatever is chosen.
Check check(const Fields& typed);

} // namespace role_form
