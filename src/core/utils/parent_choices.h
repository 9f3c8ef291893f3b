#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The records a record may be placed under, for any record with an `id`, an
// optional `parentId` (empty: none) and an `active` flag: the active ones
// but `editedId` and all its descendants (one of those as the parent would
// make a loop, and the subtree would vanish from its tree), in the order of
// `all`.
template <class Record>
QList<Record> parentChoices(const QList<Record>& all, const std::optional<QString>& editedId) {
    QSet<QString> excluded;
    if (editedId) {
        QHash<QString, QList<QString>> children;
        for (const Record& record : all)
            if (record.parentId && !record.parentId->isEmpty())
                children[*record.parentId].append(record.id);
        QList<QString> pending{*editedId};
        while (!pending.isEmpty()) {
            const QString id = pending.takeLast();
            if (excluded.contains(id))
                continue;
            excluded.insert(id);
            pending.append(children.value(id));
        }
    }
    QList<Record> choices;
    for (const Record& record : all)
        if (record.active && !excluded.contains(record.id))
            choices.append(record);
    return choices;
}
