#pragma once

#include "core/auth/secure_store.h"

// An in-memory secure store whose operations can be made to fail, for the
// paths where the system keyring refuses.
class ScriptedSecureStore : public MemorySecureStore {
public:
    bool failReads = false;
    bool failWrites = false;
    bool failRemoves = false;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // The stored value, read without going through the failure switches.
    std::optional<QString> peek(const QString& key);
};
