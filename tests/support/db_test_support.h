#pragma once

#include "core/db/app_database.h"

#include <QTemporaryDir>
#include <QTest>

#include "support/await.h"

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
template <class Predicate> bool waitUntil(Predicate predicate, int timeoutMs = 5000) {
    return QTest::qWaitFor(predicate, timeoutMs);
}

// The same for a fixture's helper that returns a value, where QVERIFY cannot
// be used: when the time is up, the test function that called it fails here.
template <class Predicate>
void waitOrFail(Predicate predicate, int timeoutMs = 5000,
                std::source_location where = std::source_location::current()) {
    if (!QTest::qWaitFor(predicate, timeoutMs))
        QTest::qFail("the awaited condition never held", where.file_name(), int(where.line()));
}
