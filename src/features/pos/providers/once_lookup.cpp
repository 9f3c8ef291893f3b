#include "features/pos/providers/once_lookup.h"

void OnceLookupBase::settle() {
    m_loaded = true;
    emit settled();
    // Each waiting read goes on from the event loop, after this run has ended.
    for (std::coroutine_handle<> waiting : std::exchange(m_waiting, {}))
        QMetaObject::invokeMethod(
            this, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
}
