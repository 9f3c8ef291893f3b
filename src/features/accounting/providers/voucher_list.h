#pragma once

#include "core/data/list_filter.h"
#include "core/utils/keyed_row_list.h"
#include "features/accounting/data/voucher_repository.h"

#include <QObject>

class Database;

// The voucher list's search text, status and type. The feature owns it, so
// reopening the list shows the same choice until it is changed; every change
// that differs is announced once (changed()).
class VoucherListFilter : public StatusSearchFilter<VoucherStatus> {
public:
    using StatusSearchFilter::StatusSearchFilter;

    const std::optional<VoucherType>& type() const { return m_type; }
    void setType(std::optional<VoucherType> type);

    // What the list reads.
    VoucherFilter filter() const;

private:
    std::optional<VoucherType> m_type;
};

// The voucher list: the vouchers of the filter, newest first, loaded page by
// page. It follows the filter (a change starts a fresh load) and the
// database: a committed write to the vouchers reads again the window around
// the rows shown (KeyedRowList). Every edit of rows() is announced before and
// after; changed() follows every change of the flags.
class VoucherListNotifier : public QObject {
    Q_OBJECT

public:
    VoucherListNotifier(VoucherRepository& repository, VoucherListFilter& filter, Database& db,
                        QObject* parent = nullptr);

    const QList<Voucher>& rows() const { return m_loaded; }
    const RowListFlags& flags() const { return m_rows.flags(); }
    bool started() const { return m_rows.started(); }

    // A fresh load from the first row (Retry, F5).
    void reload() { m_rows.reload(); }
    void loadMore() { m_rows.loadMore(); }
    void setVisibleRows(int first, int last) { m_rows.setVisibleRows(first, last); }

signals:
    void changed();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved();
    void rowsUpdated(int first, int last);
    void rowsAboutToBeReset();
    void rowsReset();

private:
    VoucherListFilter& m_filter;
    QList<Voucher> m_loaded;
    RowListAnnouncer<VoucherListNotifier, &VoucherListNotifier::changed> m_announcer{*this};
    KeyedRowList<Voucher> m_rows;
};
