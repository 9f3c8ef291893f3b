#pragma once

#include "core/auth/secure_store.h"

#include <QList>
#include <QObject>

namespace QKeychain {
class Job;
}

// The secure store on the system keyring (Secret Service, Credential Manager).
// Where no keyring answers, as on a headless machine, the secrets are kept in
// memory for the session only: they are never written anywhere in the clear.
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("lumora"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    // A keyring that never answers (none on a bus without one) would leave
    // its requests waiting past the program's end: they are ended here.
    void close() override;

    // True once the keyring was found missing and memory took its place.
    bool usesSessionMemory() const { return m_usesMemory; }

private:
    // Runs a job on the keyring's thread; false when no keyring backend is
    // available. The caller drops the job once it has read it.
    QCoro::Task<bool> run(QKeychain::Job* job);
    void drop(QKeychain::Job* job) const;
    void switchToMemory(const QString& reason);

    QString m_service;
    bool m_usesMemory = false;
    bool m_closed = false;
    MemorySecureStore m_memory;
    // The jobs started on the keyring's thread and not yet ended; after
    // close(), also those given up on then.
    QList<QKeychain::Job*> m_running;
    // Where the waits for the jobs go on: this store's thread.
    QObject m_jobs;
};
