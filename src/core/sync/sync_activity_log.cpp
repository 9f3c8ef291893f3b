/*
 * Keeps the list of recent sync events in memory and announces its contents through a signal. The
 * logging methods build an entry and hand it to add, and the new lists reach listeners through
 * publish, which stores before it emits.
 */
#include "core/sync/sync_activity_log.h"

void SyncActivityNotifier::add(SyncLogEntry entry) {
    QList<SyncLogEntry> next;
    next.reserve(m_entries.size() + 1);
    next.append(std::move(entry));
    next.append(m_entries);
    publish(next);
    if (next.size() > maxEntries)
        publish(next.first(maxEntries));
}

// Walks the new entries backwards, then fills up with older ones: adding A, B, C to a list holding
// X gives C, B, A, X. Of 600 new entries, those at index 599 down to 100 are kept and no older one
// fits.
void SyncActivityNotifier::addAll(const QList<SyncLogEntry>& entries) {
    QList<SyncLogEntry> next;
    const qsizetype kept = std::min(entries.size(), maxEntries);
    next.reserve(maxEntries);
    for (qsizetype i = entries.size() - 1; i >= entries.size() - kept; --i)
        next.append(entries[i]);
    for (qsizetype i = 0; i < m_entries.size() && next.size() < maxEntries; ++i)
        next.append(m_entries[i]);
    publish(std::move(next));
}

void SyncActivityNotifier::logPull(const QString& entityType, qint64 recordCount,
                                   const std::optional<QString>& error) {
    add(SyncLogEntry{entityType, QStringLiteral("pull"), QStringLiteral("pull"),
                     error ? QStringLiteral("failed") : QStringLiteral("completed"),
                     QDateTime::currentDateTime(), recordCount, error, 0, std::nullopt});
}

void SyncActivityNotifier::logRefusal(const QString& entityType, const QString& text) {
    add(SyncLogEntry{entityType, QStringLiteral("pull"), QStringLiteral("pull"),
                     QStringLiteral("failed"), QDateTime::currentDateTime(), 0, text, 0,
                     std::nullopt});
}

void SyncActivityNotifier::publish(QList<SyncLogEntry> entries) {
    m_entries = std::move(entries);
    emit changed(m_entries);
}
