#pragma once

#include "core/db/session.h"
#include "core/utils/ordered_json.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// What a pull keeps of a stored row: the columns the device knows better than
// the server's answer, per kind, in one table every document pull reads. A
// pulled update over a stored row never loses them; a new row is written as
// pulled.

enum class KeptWhen {
    // The server holds no such column: a pulled update never writes it.
    Always,
    // The server's value when its answer carries one under `keys` (not null,
    // and read into something other than null or the empty text); else the
    // stored value, never the pull's default.
    NotSent,
    // The state a queued change carries: kept while a change of the row, or
    // a change of another document that sets it (`setBy`), is still out, so
    // that it never moves back before the server has answered.
    ChangeOut,
};

// A queued change of another document that sets a column of the row it
// names: a refund of a whole sale marks the sale "refunded".
struct SettingChange {
    // The change's entity type in the queue.
    QString entityType;
    // The payload member that names the row by its local id.
    QString key;
};

struct LocalColumn {
    // The table's SQL name.
    QString kind;
    QString column;
    KeptWhen kept;
    // NotSent: the keys the server sends the column under.
    QStringList keys{};
    // Why the device knows it better.
    QString why{};
    // ChangeOut: the changes of other documents that set it.
    QList<SettingChange> setBy{};
};

// Every kind's local columns.
const QList<LocalColumn>& localColumns();

// The column of a kind that holds its documents' number: the one given here
// until the server gives its own under the column's `keys`; null for a kind
// whose documents have none.
const LocalColumn* numberColumn(const QString& kind);

// The local columns of one kind, read for the rows of one transaction:
// which stored rows have a change out is read once, when it is made.
class LocalKnowledge {
public:
    LocalKnowledge(Session& session, const QString& kind);

    // Writes `values`, pulled in `item`, over the stored row `localId`, but
    // for every column the device keeps; a row with a change of its own out
    // also stays unsynced. Returns the number of rows written (none when the row is gone).
    template <class T>
    int update(Session& session, const T& table, const JsonValue& item, const QString& localId,
               const typename T::Companion& values) const {
        table.validateIntegrity(values, false);
        return updateColumns(session, table.actualTableName(), item, localId,
                             table.toColumns(values));
    }

    // Whether the stored row `localId` has a change of its own still out.
    bool hasChangeOut(const QString& localId) const { return m_changesOut.contains(localId); }

private:
    int updateColumns(Session& session, const QString& tableName, const JsonValue& item,
                      const QString& localId, const QList<QPair<QString, SqlValue>>& values) const;

    QList<const LocalColumn*> m_columns;
    QSet<QString> m_changesOut;
    // Per column with `setBy`: the rows a change of another document that
    // sets it has out.
    QHash<const LocalColumn*, QSet<QString>> m_setByChangesOut;
};
