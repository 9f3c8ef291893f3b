#pragma once

#include "core/utils/following_list_model.h"
#include "features/purchasing/data/purchase_order_repository.h"

#include <QWidget>

#include <functional>
#include <memory>

class LBottomSheet;
class QLabel;
class QListView;

// The orders a purchase invoice may start from (invoiceableOrders), live
// while the picker is open: an order received or cancelled meanwhile leaves.
class InvoiceOrderModel : public FollowingListModel<PurchaseOrderListRow> {
    Q_OBJECT

public:
    explicit InvoiceOrderModel(PurchaseOrderRepository& orders, QObject* parent = nullptr);
    ~InvoiceOrderModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    const PurchaseOrderListRow& rowAt(int row) const { return m_rows.at(row); }
    bool loaded() const { return m_loaded; }

signals:
    void rowsRead();

private:
    std::unique_ptr<QObject> m_watch;
    bool m_loaded = false;
};

// The picker's content: its title and the orders, or "No data available".
class InvoiceOrderPicker : public QWidget {
    Q_OBJECT

public:
    explicit InvoiceOrderPicker(PurchaseOrderRepository& orders, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    InvoiceOrderModel* model() const { return m_model; }

signals:
    void picked(const PurchaseOrder& order);

private:
    void render();

    InvoiceOrderModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QLabel* m_empty = nullptr;
};

// Opens the picker in a sheet over `host`'s window; `onPicked` receives the
// chosen order once the sheet has closed.
LBottomSheet* openInvoiceOrderPicker(QWidget* host, PurchaseOrderRepository& orders,
                                     std::function<void(const PurchaseOrder&)> onPicked);
