/*
 * Stores the form's values and emits changed after storing, only when a value really differs.
 */
#include "features/auth/providers/login_form_state.h"

void LoginFormState::setLoading(bool loading) {
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit changed();
}

void LoginFormState::setError(std::optional<QString> error) {
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit changed();
}
