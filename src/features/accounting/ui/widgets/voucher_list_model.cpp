/*
 * Presents the rows of a VoucherListNotifier to a view without keeping a copy. Reads go straight
 * to the notifier, and its signals are passed on as the model's own change notices. It must
 * therefore announce each insert, removal or reset before changing its rows and confirm it
 * afterwards. The notifier must outlive the model.
 */
#include "features/accounting/ui/widgets/voucher_list_model.h"

#include "core/utils/formatters.h"
#include "features/accounting/providers/voucher_list.h"

VoucherListModel::VoucherListModel(VoucherListNotifier& list, QObject* parent)
    : QAbstractListModel(parent)
    , m_list(list) {
    // Both ends are inclusive, as Qt's row calls expect: three rows added after ten are 10 to 12.
    connect(&list, &VoucherListNotifier::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&list, &VoucherListNotifier::rowsInserted, this, [this] { endInsertRows(); });
    connect(&list, &VoucherListNotifier::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&list, &VoucherListNotifier::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&list, &VoucherListNotifier::rowsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&list, &VoucherListNotifier::rowsReset, this, [this] { endResetModel(); });
    connect(&list, &VoucherListNotifier::rowsUpdated, this,
            [this](int first, int last) { emit dataChanged(index(first), index(last)); });
}

int VoucherListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_list.rows().size());
}

// The row must be within rowCount. The reference points into the notifier's own list, so it should
// not be kept across a change of rows.
const Voucher& VoucherListModel::rowAt(int row) const {
    return m_list.rows().at(row);
}

QVariant VoucherListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
        return {};
    const Voucher& voucher = rowAt(index.row());
    return QStringLiteral("%1 %2 %3 %4")
        .arg(voucher.voucherNumber, voucher.type, voucher.status,
             Formatters::amount(voucher.totalAmount));
}

bool VoucherListModel::canFetchMore(const QModelIndex& parent) const {
    const RowListFlags& flags = m_list.flags();
    // A list that has not started is refused, so a view shown early does not ask for a next page
    // before the first.
    return !parent.isValid() && m_list.started() && flags.hasMore && !flags.isLoading &&
           !flags.isLoadingMore;
}

void VoucherListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        m_list.loadMore();
}
