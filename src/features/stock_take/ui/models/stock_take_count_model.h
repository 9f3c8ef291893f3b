#pragma once

#include "core/db/tables/stock_takes_table.h"
#include "core/utils/keyed_row_list.h"

#include <QAbstractListModel>
#include <QHash>

class Database;
class StockTakeRepository;

// The count screen's lines: one stock take's lines by product name, those
// whose name holds the search in any case, read a page at a time and
// following the database (KeyedRowList): a written count comes back as its
// row changed in place. A count given here (a press of +1 or −1, or a typed
// number) is written at once, without waiting for the one before; the writes
// run in the order given, so the last one wins. Until its writes are done a
// line shows the count given rather than the stored one; a failed write keeps
// it so and is reported.
class StockTakeCountModel : public QAbstractListModel, private RowListListener {
    Q_OBJECT

public:
    enum Role {
        ItemRole = Qt::UserRole + 1,
        // The count the card shows (a real).
        CountRole,
    };

    StockTakeCountModel(StockTakeRepository& repository, Database& db, QString stockTakeId,
                        QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Lines are editable: their count field.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void setSearch(const QString& search);
    const QString& search() const { return m_search; }
    const RowListFlags& listFlags() const { return m_list.flags(); }
    const StockTakeItem& itemAt(int row) const { return m_rows.at(row); }
    double countAt(int row) const;
    void setVisibleRows(int first, int last) { m_list.setVisibleRows(first, last); }

    // Gives the line a new count and writes it.
    void setCount(int row, double count);
    // +1, or −1 while above 0 (never below 0).
    void step(int row, int delta);

signals:
    void changed();
    // A count write failed; the line keeps the count given.
    void writeFailed(const QString& error);

private:
    struct Given {
        double count = 0.0;
        // The stored count when it was given: a different one arriving
        // later was written elsewhere and wins.
        double storedThen = 0.0;
        int pending = 0;
    };

    void rowsAboutToBeInserted(int first, int last) override;
    void rowsInserted() override;
    void rowsAboutToBeRemoved(int first, int last) override;
    void rowsRemoved() override;
    void rowsUpdated(int first, int last) override;
    void rowsAboutToBeReset() override;
    void rowsReset() override;
    void flagsChanged() override;
    void settleGiven(int first, int last);

    StockTakeRepository& m_repository;
    QString m_stockTakeId;
    QString m_search;
    QList<StockTakeItem> m_rows;
    QHash<QString, Given> m_given;
    KeyedRowList<StockTakeItem> m_list;
};
