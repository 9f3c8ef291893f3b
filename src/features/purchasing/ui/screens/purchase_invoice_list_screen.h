#pragma once

#include <QWidget>

#include <optional>

class LChipRow;
class LListBody;
class PurchaseOrderRepository;
class Router;
class PurchaseInvoiceService;
class PurchaseVoucherListModel;
enum class VoucherStatus;

// The purchase invoices kept on the device (the "PURCHASE_PV" vouchers,
// made here or pulled), newest first, under a status chip, following the
// database. A new invoice starts from an order picked among those still open.
class PurchaseInvoiceListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        PurchaseInvoiceService& invoices;
        PurchaseOrderRepository& orders;
        Router& router;
    };

    explicit PurchaseInvoiceListScreen(Services services, QWidget* parent = nullptr);

    PurchaseVoucherListModel* model() const { return m_model; }
    // All statuses when none.
    void setStatus(std::optional<VoucherStatus> status);
    void openInvoice(int row);
    // The picker of the order to invoice.
    void pickOrder();

private:
    void render();
    void renderChips();

    Services m_services;
    std::optional<VoucherStatus> m_status;
    PurchaseVoucherListModel* m_model = nullptr;
    LChipRow* m_chips = nullptr;
    LListBody* m_body = nullptr;
};
