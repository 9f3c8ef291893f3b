#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// One business record of the simulated tenant: its server id, its kind
// ("product", "voucher" ...), its fields as the server keeps them and the
// time of its last change.
struct Record {
    qint64 id = 0;
    QString kind;
    QJsonObject data;
    QString localId;
    qint64 version = 1;
    QString createdAt;
    QString updatedAt;
    bool deleted = false;
};

// A record deleted on the server, as "/sync/deletions" reports it.
struct Deletion {
    QString entityType;
    qint64 entityId = 0;
    QString deletedAt;
};

// An answer kept for an idempotency key.
struct StoredAnswer {
    int status = 200;
    QByteArray body;
};

// The tenant's business records in the simulator's SQLite file, one table for
// every kind, with the server's change clock. Change times are ISO-8601 UTC
// texts with milliseconds that strictly increase from one change to the next,
// so that they order as text and name every state of the store uniquely.
class RecordStore {
public:
    explicit RecordStore(SQLite::Database& db);

    // The time of a new change: now, or one millisecond after the last change
    // when the clock has not moved on.
    QString nextChangeTime();
    // The time of the last change ("" before any).
    QString lastChangeTime() const { return m_clock; }
    // From here on every change is one millisecond after the previous one,
    // starting at `start`, whatever the time is, until endBackdating(): the
    // demo records are stamped in the past, before any change a client makes.
    void beginBackdating(const QDateTime& start);
    void endBackdating() { m_backdating = false; }

    qint64 create(const QString& kind, const QJsonObject& data, const QString& localId = {});
    // Merges `changes` into the record (null members are left out), raises its
    // version and stamps it changed. False when there is no such live record.
    bool update(const QString& kind, qint64 id, const QJsonObject& changes);
    // Marks the record deleted and records the deletion under `entityType`.
    // False when there is no such live record.
    bool remove(const QString& kind, qint64 id, const QString& entityType);

    std::optional<Record> find(const QString& kind, qint64 id) const;
    std::optional<Record> findByLocalId(const QString& kind, const QString& localId) const;
    // Every live record of a kind, by id.
    QList<Record> all(const QString& kind) const;
    // Live records changed after `since` (all when none), by id, `limit` from
    // row `offset`, and how many there are in all.
    struct Page {
        QList<Record> records;
        qint64 total = 0;
    };
    Page page(const QString& kind, const std::optional<QString>& since, int limit,
              int offset) const;
    // Live records changed after `since`, oldest change first, at most
    // `limit` from row `offset`.
    QList<Record> changedSince(const QString& kind, const std::optional<QString>& since, int limit,
                               qint64 offset = 0) const;
    // The last change time of every kind that has records, deleted ones included.
    QList<QPair<QString, QString>> kindChangeTimes() const;
    QList<Deletion> deletionsSince(const std::optional<QString>& since) const;
    bool isEmpty() const;

    std::optional<StoredAnswer> answerFor(const QString& key) const;
    void rememberAnswer(const QString& key, const StoredAnswer& answer);

    void logSyncEntries(qint64 userId, const QJsonArray& entries);
    int syncLogSize() const;

    SQLite::Database& database() { return m_db; }

private:
    void createSchema();
    Record recordOf(SQLite::Statement& query) const;
    void setClock(const QString& time);

    SQLite::Database& m_db;
    QString m_clock;
    bool m_backdating = false;
};

// The change-time form of a date-time.
QString changeTimeText(const QDateTime& time);
