#pragma once

#include <QWidget>

class LListBody;
class Router;
class SupplierPaymentRepository;
class PurchaseVoucherListModel;

// The payment vouchers, newest first, whichever screen made them, following
// the database; a new supplier payment starts here.
class SupplierPaymentListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        SupplierPaymentRepository& payments;
        Router& router;
    };

    explicit SupplierPaymentListScreen(Services services, QWidget* parent = nullptr);

    PurchaseVoucherListModel* model() const { return m_model; }
    void openPayment(int row);

private:
    void render();

    Services m_services;
    PurchaseVoucherListModel* m_model = nullptr;
    LListBody* m_body = nullptr;
};
