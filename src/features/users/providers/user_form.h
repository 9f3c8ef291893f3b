#pragma once

#include "features/users/data/user_repository.h"

#include <QString>

#include <optional>

// The user sheet's fields and checks, without widgets: the name, the email
// (with an "@") and a role are required; a new user's password is at least
// six characters, checked and then dropped (a user has no password here).
namespace user_form {

struct Fields {
    QString name{};
    QString email{};
    QString phone{};
    // None while no role is chosen.
    std::optional<QString> roleId{};
    // None for a stored user, whose sheet has no password.
    std::optional<QString> password{};
};

// What the sheet shows first: a stored user's values, or a new user's empty
// fields with the first of `roles` chosen.
Fields shown(const std::optional<AppUser>& user, const QList<UserRole>& roles);

// Why a field is refused: left empty, or not what the field takes (an email
// without "@", a password under six characters).
enum class FieldError { required, invalid };

// What the save writes.
struct Record {
    QString name{};
    QString email{};
    std::optional<QString> phone{};
    QString roleId{};
};

struct Check {
    std::optional<FieldError> name{};
    std::optional<FieldError> email{};
    std::optional<FieldError> role{};
    std::optional<FieldError> password{};
    // What the save writes when every field passes.
    std::optional<Record> record{};
};
Check check(const Fields& typed);

} // namespace user_form
