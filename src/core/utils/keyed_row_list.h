#pragma once

#include "core/db/sql_value.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/row_diff.h"
#include "core/utils/row_key_range.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <optional>

// Where a keyed list's loads stand.
struct RowListFlags {
    // The first page of a fresh load is on its way.
    bool isLoading = false;
    // A further page is on its way.
    bool isLoadingMore = false;
    // The loaded rows are being read again after a write.
    bool isRefreshing = false;
    // False once a page came back short.
    bool hasMore = true;
    // The message of the last failed load; empty after a good one.
    QString error;
};

// What the owner of a keyed list hears: every edit of the rows, before and
// after, in the shape an item model needs, and every change of the flags.
class RowListListener {
public:
    virtual ~RowListListener() = default;
    virtual void rowsAboutToBeInserted(int first, int last) = 0;
    virtual void rowsInserted() = 0;
    virtual void rowsAboutToBeRemoved(int first, int last) = 0;
    virtual void rowsRemoved() = 0;
    // Rows whose values changed in place.
    virtual void rowsUpdated(int first, int last) = 0;
    virtual void rowsAboutToBeReset() = 0;
    virtual void rowsReset() = 0;
    virtual void flagsChanged() = 0;
};

// Announces a keyed list's edits as the same-named signals of its owner
// `List` (an item model's source), and a change of its flags through the
// owner's member `onFlags`.
template <class List, void (List::*onFlags)()> class RowListAnnouncer : public RowListListener {
public:
    explicit RowListAnnouncer(List& list)
        : m_list(list) {}
    void rowsAboutToBeInserted(int first, int last) override {
        emit m_list.rowsAboutToBeInserted(first, last);
    }
    void rowsInserted() override { emit m_list.rowsInserted(); }
    void rowsAboutToBeRemoved(int first, int last) override {
        emit m_list.rowsAboutToBeRemoved(first, last);
    }
    void rowsRemoved() override { emit m_list.rowsRemoved(); }
    void rowsUpdated(int first, int last) override { emit m_list.rowsUpdated(first, last); }
    void rowsAboutToBeReset() override { emit m_list.rowsAboutToBeReset(); }
    void rowsReset() override { emit m_list.rowsReset(); }
    void flagsChanged() override { (m_list.*onFlags)(); }

private:
    List& m_list;
};

// The rows of a list loaded page by page that follows the database.
//
// Pages are read by key after the last loaded row, so rows that a write moved
// in before them are not read twice. After every committed write to a table
// the list reads (noteWrite) it reads again the window around the rows shown
// (setVisibleRows), a page either side, bounded by the sort's key rather than
// by offset, and applies the difference row by row (applyRowDiff), so rows
// that stay are not touched and the cost does not grow with the rows loaded.
// Loaded rows outside the window are stale until they come into view, which
// reads their window again. A fresh load replaces any load on its way;
// answers of a replaced load are dropped.
//
// The rows live in the owner's list (`rows`), which only this object edits;
// `owner` bounds the reads' continuations.
template <class Row> class KeyedRowList {
public:
    // Up to `count` rows (none: every row) of the owner's current query
    // within the key range, in the list's order.
    using Reader =
        std::function<QCoro::Task<QList<Row>>(RowKeyRange range, std::optional<qint64> count)>;
    using KeyOf = std::function<SqlValue(const Row&)>;
    using IdOf = std::function<QString(const Row&)>;

    KeyedRowList(QObject* owner, QList<Row>& rows, RowListListener& listener, Reader reader,
                 KeyOf keyOf, IdOf idOf, int pageSize)
        : m_owner(owner)
        , m_rows(rows)
        , m_listener(listener)
        , m_reader(std::move(reader))
        , m_keyOf(std::move(keyOf))
        , m_idOf(std::move(idOf))
        , m_pageSize(pageSize)
        , m_visibleLast(pageSize - 1) {}

    const RowListFlags& flags() const { return m_flags; }
    // Whether a load has been asked for yet.
    bool started() const { return m_generation > 0; }

    // A fresh load from the first row.
    void reload() { loadPage(true); }
    // The next page, unless a load runs or the last page was short.
    void loadMore() { loadPage(false); }

    // A committed write to a table the rows come from: once loading has
    // started, the window shown is read again.
    void noteWrite() {
        ++m_writes;
        if (m_generation > 0)
            refresh();
    }

    // The rows the view shows now; rows coming into view that a write made
    // stale are read again.
    void setVisibleRows(int first, int last) {
        m_visibleFirst = std::max(0, first);
        m_visibleLast = std::max(m_visibleFirst, last);
        if (anyStale(m_visibleFirst, m_visibleLast))
            refresh();
    }

    // Reads again the window around the rows shown (at least a page). Waits
    // for a load on its way.
    void refresh() {
        if (m_flags.isRefreshing || m_flags.isLoading || m_flags.isLoadingMore) {
            m_refreshWanted = true;
            return;
        }
        m_refreshWanted = false;
        const int count = int(m_rows.size());
        const int first = std::clamp(m_visibleFirst - m_pageSize, 0, std::max(0, count - 1));
        const int last = std::clamp(m_visibleLast + m_pageSize, first - 1, count - 1);
        Window window;
        window.generation = m_generation;
        window.version = m_writes;
        window.firstRow = first;
        window.lastRow = last;
        RowKeyRange range;
        if (first > 0) {
            window.firstId = m_idOf(m_rows[first]);
            window.firstKey = range.from = m_keyOf(m_rows[first]);
        }
        std::optional<qint64> limit;
        if (last < count - 1) {
            window.lastId = m_idOf(m_rows[last]);
            window.lastKey = range.to = m_keyOf(m_rows[last]);
        } else {
            // At the end of the loaded rows the window keeps its size; rows a
            // write put before its end push the last ones on to the next page.
            window.limit = std::max(last - first + 1, m_pageSize);
            limit = window.limit;
        }
        m_flags.isRefreshing = true;
        m_listener.flagsChanged();
        bindTask(
            m_owner, m_reader(range, limit),
            [this, window](const QList<Row>& fresh) { windowRead(window, fresh); },
            [this](const QString& error) {
                qCWarning(lcDb).noquote() << "KeyedRowList: re-read failed:" << error;
                m_flags.isRefreshing = false;
                m_listener.flagsChanged();
                afterLoad();
            });
    }

    // Takes the row out of the loaded rows (it was deleted); false when it
    // was not loaded.
    bool removeLoaded(const QString& id) {
        if (!m_loadedIds.contains(id))
            return false;
        for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
            if (m_idOf(m_rows[row]) == id) {
                removeRows(row, row);
                return true;
            }
        }
        return false;
    }

private:
    // A window read again: where it stood when asked for.
    struct Window {
        quint64 generation = 0;
        // What the rows were read at: the count of writes seen by then.
        quint64 version = 0;
        // Where its edges stood.
        int firstRow = 0;
        int lastRow = 0;
        // The rows at its edges, none at the start (or end) of the loaded rows.
        std::optional<QString> firstId;
        std::optional<SqlValue> firstKey;
        std::optional<QString> lastId;
        std::optional<SqlValue> lastKey;
        // Rows read at most when the window reaches the last loaded row.
        qint64 limit = 0;
    };

    void loadPage(bool reset) {
        if (!reset && m_flags.isRefreshing) {
            m_moreWanted = true;
            return;
        }
        if (!reset && (!m_flags.hasMore || m_flags.isLoading || m_flags.isLoadingMore))
            return;
        m_flags.error.clear();
        if (reset) {
            ++m_generation;
            m_flags.isLoading = true;
            m_flags.hasMore = true;
            resetRows();
        } else {
            m_flags.isLoadingMore = true;
        }
        m_listener.flagsChanged();
        fetch(m_generation, reset);
    }

    void fetch(quint64 generation, bool reset) {
        // A further page starts at the last loaded row's key; the rows already
        // loaded with that key are read again and left out.
        qint64 limit = m_pageSize;
        QSet<QString> tied;
        RowKeyRange range;
        if (!reset && !m_rows.isEmpty()) {
            const SqlValue last = m_keyOf(m_rows.last());
            range.from = last;
            for (qsizetype i = m_rows.size() - 1; i >= 0 && m_keyOf(m_rows[i]) == last; --i)
                tied.insert(m_idOf(m_rows[i]));
            limit += tied.size();
        }
        const quint64 version = m_writes;
        const auto answered = [this, generation, limit, version, tied](const QList<Row>& fresh,
                                                                       const QString& error) {
            if (generation != m_generation)
                return;
            if (error.isEmpty()) {
                QList<Row> added;
                for (const Row& row : fresh)
                    if (!tied.contains(m_idOf(row)))
                        added.append(row);
                const int end = int(m_rows.size());
                applyBlock(end, end - 1, added, version);
            }
            m_flags.isLoading = false;
            m_flags.isLoadingMore = false;
            if (error.isEmpty())
                m_flags.hasMore = fresh.size() >= limit;
            else
                m_flags.error = error;
            m_listener.flagsChanged();
            afterLoad();
        };
        bindTask(
            m_owner, m_reader(range, limit),
            [answered](const QList<Row>& rows) { answered(rows, {}); },
            [answered](const QString& error) { answered({}, error); });
    }

    bool anyStale(int first, int last) const {
        const int end = std::min(last, int(m_readAt.size()) - 1);
        for (int row = first; row <= end; ++row)
            if (m_readAt[row] < m_writes)
                return true;
        return false;
    }

    void windowRead(const Window& window, const QList<Row>& fresh) {
        const bool current = window.generation == m_generation;
        const int count = int(m_rows.size());
        // The window's edges found again (a delete may have moved them),
        // widened to every loaded row with the same key as an edge: the bounds
        // include them.
        const auto find = [&](const QString& id, int at) {
            if (at < count && m_idOf(m_rows[at]) == id)
                return at;
            for (int row = 0; row < count; ++row)
                if (m_idOf(m_rows[row]) == id)
                    return row;
            return -1;
        };
        int first = window.firstId ? find(*window.firstId, window.firstRow) : 0;
        int last = window.lastId ? find(*window.lastId, window.lastRow) : count - 1;
        const bool found = first >= 0 && (!window.lastId || last >= first);
        if (current && found) {
            while (window.firstKey && first > 0 && m_keyOf(m_rows[first - 1]) == *window.firstKey)
                --first;
            while (window.lastKey && last + 1 < count &&
                   m_keyOf(m_rows[last + 1]) == *window.lastKey)
                ++last;
            applyBlock(first, last, fresh, window.version);
        }
        m_flags.isRefreshing = false;
        if (current && found && !window.lastId)
            m_flags.hasMore = fresh.size() >= window.limit;
        if (current)
            m_flags.error.clear();
        // An edge deleted meanwhile: the window is read again around where it is now.
        if (current && !found)
            m_refreshWanted = true;
        m_listener.flagsChanged();
        afterLoad();
    }

    void afterLoad() {
        if (m_refreshWanted || anyStale(m_visibleFirst, m_visibleLast)) {
            refresh();
        } else if (m_moreWanted && !m_flags.isRefreshing) {
            m_moreWanted = false;
            loadMore();
        }
    }

    // Edits of the loaded rows, announced; rows put in are stamped `version`.
    void resetRows() {
        m_listener.rowsAboutToBeReset();
        m_rows.clear();
        m_readAt.clear();
        m_loadedIds.clear();
        m_listener.rowsReset();
    }

    void insertRows(int at, const QList<Row>& rows, quint64 version) {
        if (rows.isEmpty())
            return;
        m_listener.rowsAboutToBeInserted(at, at + int(rows.size()) - 1);
        if (at == m_rows.size()) {
            m_rows.append(rows);
        } else {
            m_rows.insert(at, rows.size(), Row());
            std::copy(rows.cbegin(), rows.cend(), m_rows.begin() + at);
        }
        for (const Row& row : rows)
            m_loadedIds.insert(m_idOf(row));
        m_readAt.insert(at, rows.size(), version);
        m_listener.rowsInserted();
    }

    void removeRows(int first, int last) {
        m_listener.rowsAboutToBeRemoved(first, last);
        for (int row = first; row <= last; ++row)
            m_loadedIds.remove(m_idOf(m_rows[row]));
        m_rows.remove(first, last - first + 1);
        m_readAt.remove(first, last - first + 1);
        m_listener.rowsRemoved();
    }

    void updateRows(int first, const QList<Row>& rows, quint64 version) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            m_rows[first + i] = rows[i];
            m_readAt[first + i] = version;
        }
        m_listener.rowsUpdated(first, first + int(rows.size()) - 1);
    }

    // Turns rows[first, last] into `fresh` row by row; copies of fresh rows
    // held elsewhere (stale, since moved by a write) leave first.
    void applyBlock(int first, int last, const QList<Row>& fresh, quint64 version) {
        QSet<QString> blockIds;
        for (int row = first; row <= last; ++row)
            blockIds.insert(m_idOf(m_rows[row]));
        for (const Row& row : fresh) {
            const QString id = m_idOf(row);
            if (!m_loadedIds.contains(id) || blockIds.contains(id))
                continue;
            const int at = int(std::find_if(m_rows.cbegin(), m_rows.cend(),
                                            [&](const Row& r) { return m_idOf(r) == id; }) -
                               m_rows.cbegin());
            removeRows(at, at);
            if (at < first) {
                --first;
                --last;
            }
        }
        struct Edits {
            KeyedRowList& list;
            quint64 version;
            void remove(int from, int to) { list.removeRows(from, to); }
            void insert(int at, const QList<Row>& rows) { list.insertRows(at, rows, version); }
            void update(int from, const QList<Row>& rows) { list.updateRows(from, rows, version); }
        } edits{*this, version};
        applyRowDiff(m_rows, first, last - first + 1, fresh, m_idOf, edits);
        // Rows that stayed as they were are as fresh as the others.
        for (qsizetype row = first; row < first + fresh.size(); ++row)
            m_readAt[row] = version;
    }

    QObject* m_owner;
    QList<Row>& m_rows;
    RowListListener& m_listener;
    Reader m_reader;
    KeyOf m_keyOf;
    IdOf m_idOf;
    int m_pageSize;
    RowListFlags m_flags;
    // Beside each loaded row: the count of writes seen when it was read.
    QList<quint64> m_readAt;
    QSet<QString> m_loadedIds;
    // Committed writes seen so far.
    quint64 m_writes = 0;
    int m_visibleFirst = 0;
    int m_visibleLast = 0;
    // Counts fresh loads; an answer of an older one is dropped.
    quint64 m_generation = 0;
    // A write came while a load or a re-read was on its way.
    bool m_refreshWanted = false;
    // A further page was asked for during a re-read.
    bool m_moreWanted = false;
};
