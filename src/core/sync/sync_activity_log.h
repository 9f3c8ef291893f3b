#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>

#include <optional>

// One recent sync event: a pushed change's outcome or a pull.
struct SyncLogEntry {
    QString entityType;
    QString operation;
    QString direction; // "push" or "pull"
    QString status;    // "completed" or "failed"
    QDateTime timestamp;
    qint64 recordCount = 0;
    std::optional<QString> errorMessage;
    qint64 retryCount = 0;
    std::optional<QString> localEntityId;
    // A queued change that failed for good: the push never sends it again.
    bool failedForGood = false;

    bool operator==(const SyncLogEntry&) const = default;
};

// The in-memory list of recent sync events, newest first, at most 500. Not
// stored anywhere: every launch starts empty.
class SyncActivityNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype maxEntries = 500;

    using QObject::QObject;

    const QList<SyncLogEntry>& entries() const { return m_entries; }

    void add(SyncLogEntry entry);
    // The same as adding each entry in turn (the last ends up first), with
    // one publication: a pass may report thousands of outcomes.
    void addAll(const QList<SyncLogEntry>& entries);
    void logPull(const QString& entityType, qint64 recordCount,
                 const std::optional<QString>& error);
    // A pulled item refused as unreadable: a failed pull entry of its kind
    // with the refusal's text.
    void logRefusal(const QString& entityType, const QString& text);

signals:
    void changed(const QList<SyncLogEntry>& entries);

private:
    void publish(QList<SyncLogEntry> entries);

    QList<SyncLogEntry> m_entries;
};
