#pragma once

#include "core/utils/following_list_model.h"
#include "features/purchasing/data/purchase_order_repository.h"

#include <memory>

template <class T> class Watch;

// The purchase orders the filter selects, newest first, read in pages that
// stay live: the watch keeps the first rows up to a limit that fetchMore grows
// by a page, and every write to the orders reads them again. A re-read edits
// only the rows that differ; a new filter replaces them all.
class PoListModel : public FollowingListModel<PurchaseOrderListRow> {
    Q_OBJECT

public:
    PoListModel(PurchaseOrderRepository& repository, PurchaseOrderFilter& filter,
                QObject* parent = nullptr);
    ~PoListModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    ListStatus status() const { return m_status; }
    QString error() const { return m_error; }
    const PurchaseOrderListRow& rowAt(int row) const { return m_rows.at(row); }
    // Reads the first page again (the refresh action, Retry).
    void restart();

signals:
    void statusChanged();

private:
    void watchRows();
    void takeResult();

    PurchaseOrderRepository& m_repository;
    PurchaseOrderFilter& m_filter;
    std::unique_ptr<Watch<QList<PurchaseOrderListRow>>> m_watch;
    qint64 m_limit = 0;
    bool m_replace = true;
    bool m_growing = false;
    ListStatus m_status = ListStatus::loading;
    QString m_error;
};
