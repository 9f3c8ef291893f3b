#pragma once

#include "core/db/app_database.h"

#include <QTemporaryDir>
#include <QTest>

#include "support/await.h"
#include "support/test_waits.h"

#include <mutex>
#include <source_location>

// Records the SQL texts a database runs (on its worker thread).
class StatementLog {
public:
    Session::Observer observer() {
        return [this](const QString& sql) {
            std::lock_guard lock(m_mutex);
            m_statements.append(sql);
        };
    }
    QStringList take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_statements, {});
    }

private:
    std::mutex m_mutex;
    QStringList m_statements;
};

// A temporary folder holding one database file.
struct TempDatabaseFile {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("lumora_pos.db")); }
};

// Marks a currency of `places` digits as the base one, whose digits money is
// counted in.
inline void setBaseCurrencyDigits(AppDatabase& db, int places) {
    auto base = CurrenciesCompanion::insert(QStringLiteral("base"), QStringLiteral("XB"),
                                            QStringLiteral("B"));
    base.isBase = true;
    base.decimalPlaces = places;
    await(db.insert(db.currencies(), base));
}

// Processes queued events until `predicate` holds or the time is up.
// Lets every database request made so far end and what it announces reach
// this thread: the worker answers in order, so once a later read is answered
// every earlier write is committed and its tables announced, and the code
// that awaited an earlier answer has resumed. A test that checks that nothing
// happened settles the database rather than waiting for a while. The request
// runs no statement, so a statement log shows only what the code ran.
inline void settleDatabase(Database& db) {
    for (int round = 0; round < 2; ++round) {
        await(db.run([](Session&) {}));
        QCoreApplication::processEvents();
    }
}

template <class Predicate> bool waitUntil(Predicate predicate, int timeoutMs = kTestWaitMs) {
    return QTest::qWaitFor(predicate, timeoutMs);
}

// The same for a fixture's helper that returns a value, where QVERIFY cannot
// be used: when the time is up, the test function that called it fails here.
template <class Predicate>
void waitOrFail(Predicate predicate, int timeoutMs = kTestWaitMs,
                std::source_location where = std::source_location::current()) {
    if (!QTest::qWaitFor(predicate, timeoutMs))
        QTest::qFail("the awaited condition never held", where.file_name(), int(where.line()));
}
