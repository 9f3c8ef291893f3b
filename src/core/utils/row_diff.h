#pragma once

#include <QHash>
#include <QList>

// Turns the block rows[first, first + count) of a list into `fresh` by the
// edits an item model announces: runs of removed rows, runs of inserted rows
// and runs of rows changed in place, so that rows both hold are not touched
// and a view keeps its scroll position. Rows are matched by `keyOf`. When the
// rows both hold are not in the same order (or a key is held twice) the block
// is removed and `fresh` inserted in its place.
//
// `edits` makes each edit on the list and announces it:
//   remove(int first, int last);
//   insert(int at, QList<T> rows);
//   update(int first, QList<T> rows);
// `rows` is the list those edits change; it is read again after each one.
template <class T, class KeyOf, class Edits>
void applyRowDiff(const QList<T>& rows, int first, int count, const QList<T>& fresh, KeyOf keyOf,
                  Edits& edits) {
    using Key = decltype(keyOf(fresh.front()));
    QHash<Key, int> freshAt;
    freshAt.reserve(fresh.size());
    for (int i = 0; i < int(fresh.size()); ++i)
        freshAt.insert(keyOf(fresh[i]), i);
    QHash<Key, int> loadedAt;
    loadedAt.reserve(count);
    for (int i = first; i < first + count; ++i)
        loadedAt.insert(keyOf(rows[i]), i);
    bool sameOrder = freshAt.size() == fresh.size() && loadedAt.size() == count;
    int lastFresh = -1;
    for (int i = first; sameOrder && i < first + count; ++i) {
        const auto found = freshAt.constFind(keyOf(rows[i]));
        if (found == freshAt.constEnd())
            continue;
        sameOrder = *found > lastFresh;
        lastFresh = *found;
    }
    if (!sameOrder) {
        if (count > 0)
            edits.remove(first, first + count - 1);
        if (!fresh.isEmpty())
            edits.insert(first, fresh);
        return;
    }
    // Removals from the end, each run of gone rows at once.
    for (int row = first + count - 1; row >= first;) {
        if (freshAt.contains(keyOf(rows[row]))) {
            --row;
            continue;
        }
        int from = row;
        while (from > first && !freshAt.contains(keyOf(rows[from - 1])))
            --from;
        edits.remove(from, row);
        row = from - 1;
    }
    // Insertions, each run of new rows at once; then the block matches `fresh`
    // row for row up to there.
    for (int i = 0; i < int(fresh.size());) {
        if (loadedAt.contains(keyOf(fresh[i]))) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < int(fresh.size()) && !loadedAt.contains(keyOf(fresh[last + 1])))
            ++last;
        edits.insert(first + i, fresh.mid(i, last - i + 1));
        i = last + 1;
    }
    // Values changed in place.
    for (int i = 0; i < int(fresh.size());) {
        if (rows[first + i] == fresh[i]) {
            ++i;
            continue;
        }
        int last = i;
        while (last + 1 < int(fresh.size()) && !(rows[first + last + 1] == fresh[last + 1]))
            ++last;
        edits.update(first + i, fresh.mid(i, last - i + 1));
        i = last + 1;
    }
}
