#include "core/auth/keychain_secure_store.h"

#include "core/utils/log_categories.h"

#include <QCoreApplication>
#include <QDebug>
#include <QScopeGuard>
#include <QThread>

#include <coroutine>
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

// The keyring's jobs all run on one thread of their own. An answer takes
// several round trips over the session bus, and on the window's thread each
// waited for whatever the window was doing (painting the first frames, at the
// start); the keyring library keeps one queue of jobs for the whole process,
// so there is one such thread, ended with the application.
QThread* keyringThread() {
    static QThread* thread = [] {
        auto* started = new QThread;
        started->setObjectName(QStringLiteral("keyring"));
        started->start();
        qAddPostRoutine([] {
            QThread* ending = keyringThread();
            ending->quit();
            ending->wait();
            delete ending;
        });
        return started;
    }();
    return thread;
}

// Waits for a job started on the keyring's thread; the waiting coroutine goes
// on from the event loop of `here`'s thread once the job has ended.
struct JobEnd {
    QKeychain::Job* job;
    QObject* here;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const {
        // Connected before the job starts, so that its end is never missed.
        QObject::connect(
            job, &QKeychain::Job::finished, here, [waiting] { waiting.resume(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        QMetaObject::invokeMethod(job, &QKeychain::Job::start, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service)) {}

QCoro::Task<bool> KeychainSecureStore::run(QKeychain::Job* job) {
    if (m_closed)
        throw SecureStoreError("KeychainSecureStore: closed");
    job->setInsecureFallback(false);
    // Deleted once its caller has read it, rather than by itself on its own
    // thread while it may still be read here.
    job->setAutoDelete(false);
    job->moveToThread(keyringThread());
    m_running.append(job);
    co_await JobEnd{job, &m_jobs};
    // A job given up on at close() stays listed: it may still be running.
    if (m_closed)
        throw SecureStoreError("KeychainSecureStore: closed before the keyring answered");
    m_running.removeOne(job);
    if (job->error() != QKeychain::NoError && isMissingBackend(job->error()) && !m_usesMemory) {
        switchToMemory(describe(*job));
        co_return false;
    }
    co_return true;
}

void KeychainSecureStore::drop(QKeychain::Job* job) const {
    // One still running on the keyring's thread is left to the program's end.
    if (!m_running.contains(job))
        job->deleteLater();
}

void KeychainSecureStore::close() {
    if (m_closed)
        return;
    m_closed = true;
    // Each waiting run() hears its job's end, queued as the job's own would
    // be, and fails; a job that already ended has no one listening.
    for (QKeychain::Job* job : std::as_const(m_running))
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
    const auto dropJob = qScopeGuard([this, job] { drop(job); });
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
    const auto dropJob = qScopeGuard([this, job] { drop(job); });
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
    const auto dropJob = qScopeGuard([this, job] { drop(job); });
    job->setKey(key);
    if (!co_await run(job))
        co_return co_await m_memory.remove(key);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw SecureStoreError("KeychainSecureStore: delete failed: " +
                               describe(*job).toStdString());
}
