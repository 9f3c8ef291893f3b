#pragma once

#include "core/utils/row_diff.h"

#include <QAbstractListModel>
#include <QList>

// Where a list's rows stand: read for the first time, read, or failed.
enum class ListStatus { loading, ready, failed };

// A list model over rows that are read again as the database changes: each
// re-read reaches the views as row edits (runs removed, rows moved, runs
// inserted, changed in place), never as a reset but for a new order, so a
// view keeps its scroll position and selection, and a row that changes place
// keeps its persistent indexes. See applyRowDiff for how rows are matched.
template <class T> class FollowingListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

protected:
    // Turns the rows into `fresh`, announcing each edit.
    template <class KeyOf> void followRows(const QList<T>& fresh, KeyOf keyOf) {
        struct Edits {
            FollowingListModel& model;
            void remove(int first, int last) {
                model.beginRemoveRows({}, first, last);
                model.m_rows.remove(first, last - first + 1);
                model.endRemoveRows();
            }
            void move(int from, int to) {
                model.beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
                model.m_rows.move(from, to);
                model.endMoveRows();
            }
            void insert(int at, const QList<T>& rows) {
                model.beginInsertRows({}, at, at + int(rows.size()) - 1);
                model.m_rows.reserve(model.m_rows.size() + rows.size());
                for (qsizetype i = 0; i < rows.size(); ++i)
                    model.m_rows.insert(at + i, rows[i]);
                model.endInsertRows();
            }
            void update(int first, const QList<T>& rows) {
                for (qsizetype i = 0; i < rows.size(); ++i)
                    model.m_rows[first + i] = rows[i];
                emit model.dataChanged(model.index(first),
                                       model.index(first + int(rows.size()) - 1));
            }
        } edits{*this};
        applyRowDiff(m_rows, 0, int(m_rows.size()), fresh, keyOf, edits);
    }

    QList<T> m_rows;
};
