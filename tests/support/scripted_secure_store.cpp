/*
 * Passes each call on to MemorySecureStore unless that operation's failure switch is set, in which
 * case it throws before the store is touched.
 */
#include "support/scripted_secure_store.h"

#include "support/await.h"

QCoro::Task<std::optional<QString>> ScriptedSecureStore::read(QString key) {
    if (failReads)
        throw SecureStoreError("scripted read failure");
    co_return co_await MemorySecureStore::read(key);
}

QCoro::Task<void> ScriptedSecureStore::write(QString key, QString value) {
    if (failWrites)
        throw SecureStoreError("scripted write failure");
    co_await MemorySecureStore::write(key, value);
}

QCoro::Task<void> ScriptedSecureStore::remove(QString key) {
    if (failRemoves)
        throw SecureStoreError("scripted delete failure");
    co_await MemorySecureStore::remove(key);
}

std::optional<QString> ScriptedSecureStore::peek(const QString& key) {
    // The qualified call skips the override, so this works even with failReads set.
    return awaitTask(MemorySecureStore::read(key));
}
