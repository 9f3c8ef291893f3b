/*
 * Keeps the voucher list's type choice and ties the paged rows to their two triggers: a differing
 * filter restarts the load, while a write to the voucher table is only noted to the row list.
 */
#include "features/accounting/providers/voucher_list.h"

#include "core/db/database.h"

void VoucherListFilter::setType(std::optional<VoucherType> type) {
    if (type == m_type)
        return;
    m_type = type;
    emit changed();
}

VoucherFilter VoucherListFilter::filter() const {
    return {.status = status(), .type = m_type, .search = search()};
}

VoucherListNotifier::VoucherListNotifier(VoucherRepository& repository, VoucherListFilter& filter,
                                         Database& db, QObject* parent)
    : QObject(parent)
    , m_filter(filter)
    , m_rows(
          this, m_loaded, m_announcer,
          [this, &repository](RowKeyRange range, std::optional<qint64> count) {
              // The filter is read at each fetch, not copied, so a reload picks up the new choice.
              return repository.getRows(m_filter.filter(), range, count);
          },
          &VoucherRepository::listKey, [](const Voucher& row) { return row.id; },
          VoucherRepository::pageSize) {
    connect(&filter, &VoucherListFilter::changed, this, [this] {
        // Before the first load there is nothing to refresh.
        if (m_rows.started())
            m_rows.reload();
    });
    connect(&db, &Database::tablesChanged, this, [this](const QSet<QString>& tables) {
        if (tables.contains(Voucher::table().actualTableName()))
            m_rows.noteWrite();
    });
}
