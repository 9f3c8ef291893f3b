/*
 * Holds the refund reason and the loading flag, and emits changed() only when a value differs.
 */
#include "features/orders/providers/refund_state.h"

void RefundState::setReason(std::optional<RefundReason> reason) {
    if (reason == m_reason)
        return;
    m_reason = reason;
    emit changed();
}

void RefundState::setLoading(bool loading) {
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit changed();
}
