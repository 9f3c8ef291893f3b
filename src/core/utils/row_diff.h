#pragma once

#include <QHash>
#include <QList>

#include <algorithm>

// At most this many rows move one by one in a diff. A write changes one row
// (a rename moves it), a pull or an import a handful; each move shifts the
// list and the views' persistent indexes once, so a few moves cost a few
// passes over a window of a few hundred rows. Past that, or when more than
// half of the rows both lists hold change place, the order itself changed (a
// new sort): the block is replaced, which costs no more and leaves no
// selection sitting in an order the user did not see.
inline constexpr int maxMovedRows = 16;

// Edits that can move one row: move(int from, int to), `to` being the row's
// place once moved.
template <class Edits>
concept RowMovingEdits = requires(Edits& edits) {
    edits.move(0, 0);
};

// Marks the longest run of `order` (values distinct) that rises, as
// `stays[value]`: those rows keep their place and the others move around
// them. O(n log n).
inline void markRisingRun(const QList<int>& order, QList<bool>& stays) {
    QList<int> tailAt;                   // index in order ending a run of each length
    QList<int> before(order.size(), -1); // index in order preceding each in its run
    for (int i = 0; i < int(order.size()); ++i) {
        const auto place = std::lower_bound(tailAt.begin(), tailAt.end(), order[i],
                                            [&](int at, int value) { return order[at] < value; });
        const int length = int(place - tailAt.begin());
        if (length > 0)
            before[i] = tailAt[length - 1];
        if (place == tailAt.end())
            tailAt.append(i);
        else
            *place = i;
    }
    for (int i = tailAt.isEmpty() ? -1 : tailAt.last(); i >= 0; i = before[i])
        stays[order[i]] = true;
}

// Turns the block rows[first, first + count) of a list into `fresh` by the
// edits an item model announces: runs of removed rows, single rows moved,
// runs of inserted rows and runs of rows changed in place, so that rows both
// hold are not removed and a view keeps its scroll position, its selection
// and its persistent indexes. Rows are matched by `keyOf`. The rows that stay
// in place are the longest run both lists hold in the same order; the others
// move (see maxMovedRows). When more rows change place, or a key is held
// twice, the block is removed and `fresh` inserted in its place.
//
// `edits` makes each edit on the list and announces it:
//   remove(int first, int last);
//   insert(int at, QList<T> rows);
//   update(int first, QList<T> rows);
//   move(int from, int to);  (optional: without it a row moves as one row
//                            removed and inserted again)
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
    // The rows both hold, by their place in `fresh`, in the loaded order.
    QList<int> order;
    order.reserve(std::min(count, int(fresh.size())));
    for (int i = first; i < first + count; ++i) {
        const auto found = freshAt.constFind(keyOf(rows[i]));
        if (found != freshAt.constEnd())
            order.append(*found);
    }
    QList<bool> stays(fresh.size(), false);
    markRisingRun(order, stays);
    const int moves = int(order.size() - std::count(stays.cbegin(), stays.cend(), true));
    const bool distinctKeys = freshAt.size() == fresh.size() && loadedAt.size() == count;
    if (!distinctKeys || (moves > 0 && (moves > maxMovedRows || 2 * moves > int(order.size())))) {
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
    // Moves, in the fresh order: each moving row goes right after the row
    // that precedes it in `fresh` among those both hold, which is in place by
    // then; the block then holds those rows in the fresh order.
    for (int i = 0, previous = -1; moves > 0 && i < int(fresh.size()); ++i) {
        if (!loadedAt.contains(keyOf(fresh[i])))
            continue;
        if (!stays[i]) {
            const int from = int(order.indexOf(i));
            int to = 0;
            if (previous >= 0) {
                const int after = int(order.indexOf(previous));
                to = after < from ? after + 1 : after;
            }
            if (to != from) {
                if constexpr (RowMovingEdits<Edits>) {
                    edits.move(first + from, first + to);
                } else {
                    const T row = rows[first + from];
                    edits.remove(first + from, first + from);
                    edits.insert(first + to, QList<T>{row});
                }
                order.move(from, to);
            }
        }
        previous = i;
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
    // Values changed in place, moved rows included.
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
