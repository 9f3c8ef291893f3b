/*
 * Turns a stored user or the role list into a form's first values, and typed values into either
 * field errors or a trimmed record.
 */
#include "features/users/providers/user_form.h"

#include "core/utils/form_text.h"

namespace user_form {

Fields shown(const std::optional<AppUser>& user, const QList<UserRole>& roles) {
    if (!user)
        return {.roleId = roles.isEmpty() ? std::nullopt : std::optional(roles.first().id),
                .password = QString()};
    return {.name = user->name,
            .email = user->email,
            .phone = user->phone.value_or(QString()),
            .roleId = user->roleId};
}

// Goes through every field before returning, so one call can report several errors; record stays
// empty if any is set.
Check check(const Fields& typed) {
    Check result;
    if (typed.name.trimmed().isEmpty())
        result.name = FieldError::required;
    if (typed.email.trimmed().isEmpty())
        result.email = FieldError::required;
    else if (!typed.email.contains(QLatin1Char('@')))
        result.email = FieldError::invalid;
    if (!typed.roleId)
        result.role = FieldError::required;
    // A stored user's absent password skips this test; a present one is measured untrimmed: abcde
    // fails, abcdef passes.
    if (typed.password && typed.password->size() < 6)
        result.password = FieldError::invalid;
    if (result.name || result.email || result.role || result.password)
        return result;
    result.record = Record{.name = typed.name.trimmed(),
                           .email = typed.email.trimmed(),
                           .phone = blankAsNone(typed.phone),
                           .roleId = *typed.roleId};
    return result;
}

} // namespace user_form
