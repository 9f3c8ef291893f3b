#include "core/auth/keychain_secure_store.h"

#include "core/utils/log_categories.h"

#include <QCoroSignal>
#include <QDebug>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace {

QString describe(const QKeychain::Job& job) {
    return QStringLiteral("%1 (%2)").arg(job.errorString()).arg(int(job.error()));
}

// Failures that mean no keyring can be reached at all, as opposed to one
// entry that could not be handled.
bool isMissingBackend(QKeychain::Error error) {
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service)) {}

QCoro::Task<bool> KeychainSecureStore::run(QKeychain::Job* job) {
    if (m_closed) {
        delete job;
        throw SecureStoreError("KeychainSecureStore: closed");
    }
    job->setParent(&m_jobs);
    job->setInsecureFallback(false);
    // Started from the event loop: a job may finish inside start() itself.
    QTimer::singleShot(0, job, &QKeychain::Job::start);
    co_await qCoro(job, &QKeychain::Job::finished);
    if (m_closed) {
        job->deleteLater();
        throw SecureStoreError("KeychainSecureStore: closed before the keyring answered");
    }
    if (job->error() != QKeychain::NoError && isMissingBackend(job->error()) && !m_usesMemory) {
        switchToMemory(describe(*job));
        co_return false;
    }
    co_return true;
}

void KeychainSecureStore::close() {
    if (m_closed)
        return;
    m_closed = true;
    // Each waiting run() hears its job's end, queued as the job's own would
    // be, and fails; a job that already ended has no one listening.
    const auto jobs = m_jobs.findChildren<QKeychain::Job*>(Qt::FindDirectChildrenOnly);
    for (QKeychain::Job* job : jobs)
        emit job->finished(job);
}

void KeychainSecureStore::switchToMemory(const QString& reason) {
    m_usesMemory = true;
    qCDebug(lcAuth).noquote() << "KeychainSecureStore: no keyring available (" + reason +
                                     "); secrets are kept in memory for this session only";
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key) {
    if (m_usesMemory)
        co_return co_await m_memory.read(key);
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    if (!co_await run(job))
        co_return co_await m_memory.read(key);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError("KeychainSecureStore: read failed: " + describe(*job).toStdString());
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value) {
    if (m_usesMemory)
        co_return co_await m_memory.write(key, value);
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    if (!co_await run(job))
        co_return co_await m_memory.write(key, value);
    if (job->error() != QKeychain::NoError)
        throw SecureStoreError("KeychainSecureStore: write failed: " +
                               describe(*job).toStdString());
}

QCoro::Task<void> KeychainSecureStore::remove(QString key) {
    if (m_usesMemory)
        co_return co_await m_memory.remove(key);
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    if (!co_await run(job))
        co_return co_await m_memory.remove(key);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStoreError("KeychainSecureStore: delete failed: " +
                               describe(*job).toStdString());
}
