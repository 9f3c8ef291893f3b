#pragma once

#include "core/db/app_database.h"

#include <QAbstractListModel>

class VoucherListNotifier;

// The voucher list as an item model over its state object: one row per
// loaded voucher, following the state's row edits one by one and asking for
// the next page through canFetchMore/fetchMore. The delegate paints from
// rowAt().
class VoucherListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit VoucherListModel(VoucherListNotifier& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // The display role is the voucher's number, type, status and total, for
    // accessibility and tests.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const Voucher& rowAt(int row) const;

private:
    VoucherListNotifier& m_list;
};
