#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// The announcements of a list's edits, in the order an item model makes them:
// each "about to" runs before the rows change, its partner after.
struct RowEditSignals {
    std::function<void()> aboutToReset;
    std::function<void()> reset;
    std::function<void(int first, int last)> aboutToRemove;
    std::function<void()> removed;
    std::function<void(int first, int last)> aboutToInsert;
    std::function<void()> inserted;
    // After the rows first..last took new values in place.
    std::function<void(int first, int last)> updated;
};

// Brings `rows` to `fresh` (rows with a unique `id`) by the fewest announced
// edits: the runs of gone rows are removed, the runs of new rows inserted and
// changed rows updated in place, so a view keeps its selection and scroll. When
// the rows both hold are not in the same order the list is replaced as a whole.
template <class Row>
void applyRowEdits(QList<Row>& rows, QList<Row> fresh, const RowEditSignals& edits) {
    QSet<QString> freshIds;
    freshIds.reserve(fresh.size());
    for (const Row& r : fresh)
        freshIds.insert(r.id);
    QSet<QString> loadedIds;
    loadedIds.reserve(rows.size());
    for (const Row& r : rows)
        loadedIds.insert(r.id);
    QStringList kept;
    for (const Row& r : rows)
        if (freshIds.contains(r.id))
            kept.append(r.id);
    qsizetype k = 0;
    bool sameOrder = loadedIds.size() == rows.size() && freshIds.size() == fresh.size();
    for (qsizetype i = 0; sameOrder && i < fresh.size(); ++i) {
        if (!loadedIds.contains(fresh[i].id))
            continue;
        sameOrder = k < kept.size() && kept[k] == fresh[i].id;
        ++k;
    }
    if (!sameOrder) {
        edits.aboutToReset();
        rows = std::move(fresh);
        edits.reset();
        return;
    }
    // Removals from the end, each run of gone rows at once.
    for (int row = int(rows.size()) - 1; row >= 0;) {
        if (freshIds.contains(rows[row].id)) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !freshIds.contains(rows[first - 1].id))
            --first;
        edits.aboutToRemove(first, row);
        rows.remove(first, row - first + 1);
        edits.removed();
        row = first - 1;
    }
    // Insertions, each run of new rows at once; then the rows up to there match.
    for (int row = 0; row < int(fresh.size());) {
        if (loadedIds.contains(fresh[row].id)) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < int(fresh.size()) && !loadedIds.contains(fresh[last + 1].id))
            ++last;
        edits.aboutToInsert(row, last);
        rows.insert(row, last - row + 1, Row());
        for (int i = row; i <= last; ++i)
            rows[i] = fresh[i];
        edits.inserted();
        row = last + 1;
    }
    // Values changed in place.
    for (int row = 0; row < int(fresh.size());) {
        if (rows[row] == fresh[row]) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < int(fresh.size()) && !(rows[last + 1] == fresh[last + 1]))
            ++last;
        for (int i = row; i <= last; ++i)
            rows[i] = fresh[i];
        edits.updated(row, last);
        row = last + 1;
    }
}
