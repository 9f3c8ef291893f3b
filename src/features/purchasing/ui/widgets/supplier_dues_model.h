#pragma once

#include "core/utils/following_list_model.h"
#include "features/purchasing/data/supplier_dues_repository.h"

#include <memory>

// What the business owes each supplier, largest balance first, following the
// database: an invoice, a payment's approval, a reversal or a pull shows at
// once, each card moving as one row.
class SupplierDuesModel : public FollowingListModel<SupplierDueSummary> {
    Q_OBJECT

public:
    explicit SupplierDuesModel(SupplierDuesRepository& repository, QObject* parent = nullptr);
    ~SupplierDuesModel() override;

    QVariant data(const QModelIndex& index, int role) const override;

    ListStatus status() const { return m_status; }
    QString error() const { return m_error; }
    const QList<SupplierDueSummary>& rows() const { return m_rows; }
    const SupplierDueSummary& rowAt(int row) const { return m_rows.at(row); }
    // Reads the dues again from the start (Retry, F5).
    void restart();

signals:
    void statusChanged();

private:
    SupplierDuesRepository& m_repository;
    std::unique_ptr<QObject> m_watch;
    ListStatus m_status = ListStatus::loading;
    QString m_error;
};
