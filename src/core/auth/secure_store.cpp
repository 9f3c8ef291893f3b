/*
 * Backs the secret store with an in-memory hash; each coroutine finishes without suspending, and
 * writing a key that exists replaces its value.
 */
#include "core/auth/secure_store.h"

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    const auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value) {
    m_entries.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key) {
    m_entries.remove(key);
    co_return;
}
