#pragma once

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>

// The operating system's protected key-value store failed to read, write or
// delete an entry.
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A key-value store for secrets (the bearer token, the tenant domain, the
// cached profile). Operations fail with SecureStoreError.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // The entry's value, or nothing when there is no such entry.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Deleting an entry that does not exist succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
    // Before the program ends: the requests still out fail with
    // SecureStoreError once the events in hand are delivered, and later ones
    // fail at once, so no task is left waiting for an answer.
    virtual void close() {}
};

// Keeps the secrets in memory for this session only.
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    bool contains(const QString& key) const { return m_entries.contains(key); }

private:
    QHash<QString, QString> m_entries;
};
