#pragma once

#include "core/db/tables/stock_takes_table.h"
#include "core/utils/following_list_model.h"
#include "features/stock_take/data/stock_take_status.h"

#include <memory>

class StockTakeRepository;
template <class T> class Watch;

// The stock takes of the status filter, newest date first, following the
// database: every write to the table reads them again and applies the
// difference row by row; a new filter replaces them all. The row's
// StockTake is under StockTakeRole.
class StockTakeListModel : public FollowingListModel<StockTake> {
    Q_OBJECT

public:
    enum Role { StockTakeRole = Qt::UserRole + 1 };

    StockTakeListModel(StockTakeRepository& repository, StockTakeFilter& filter,
                       QObject* parent = nullptr);
    ~StockTakeListModel() override;

    QVariant data(const QModelIndex& index, int role) const override;

    ListStatus status() const { return m_status; }
    QString error() const { return m_error; }
    const StockTake& stockTakeAt(int row) const { return m_rows.at(row); }

signals:
    void statusChanged();

private:
    void restart();
    void takeResult();

    StockTakeRepository& m_repository;
    StockTakeFilter& m_filter;
    std::unique_ptr<Watch<QList<StockTake>>> m_watch;
    bool m_replace = true;
    ListStatus m_status = ListStatus::loading;
    QString m_error;
};

Q_DECLARE_METATYPE(StockTake)
