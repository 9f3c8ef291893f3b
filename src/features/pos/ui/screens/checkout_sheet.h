#pragma once

#include "features/pos/providers/checkout_placement.h"
#include "features/pos/ui/widgets/order_summary_rows.h"
#include "shared/widgets/l_bottom_sheet.h"

#include <QPointer>

#include <functional>

class AppDatabase;
class CartNotifier;
class CheckoutState;
class ContactRepository;
class CustomerPicker;
class LButton;
class LTextField;
class QAbstractButton;
class QLabel;

// The last step of a sale, a sheet over the point-of-sale screen: the order
// summary, the payment method, the customer, a coupon, the paid and (for
// cash) the received amount with what remains and the change, and Place
// Order. It opens with the paid amount set to the grand total (written
// without grouping, so an edit reads back) and the default cash customer
// when none is chosen. A placed order empties the cart and resets the
// checkout even when the sheet was closed meanwhile; the sheet then closes
// with "Order #" and the order's short number, and the receipt follows
// (printed when automatic printing is on). A failure shows "Error: …" and
// keeps the cart and every choice. The Cash choice shows the code of the cash
// account a sale placed now names, and a warning under the choices tells
// when no active account would take the chosen method's money (the sale
// then has no receipt voucher); both follow the accounts as they change. While the paid (or, for
// cash, the received) amount holds a text the number parser refuses, Place Order places nothing.
class CheckoutSheet : public LBottomSheet {
    Q_OBJECT

public:
    struct Services {
        CartNotifier& cart;
        CheckoutState& checkout;
        AppDatabase& database;
        ContactRepository& contacts;
        PlaceOrder placeOrder;
        // After a sale, on the screen the sheet was opened over: the receipt,
        // and its automatic printing with its message. May be empty.
        std::function<void(const PlacedSale& sale, QWidget* host)> afterSale{};
    };

    CheckoutSheet(QWidget* host, Services services);

    LTextField* paidField() const { return m_paid; }
    LTextField* receivedField() const { return m_received; }
    LTextField* couponField() const { return m_coupon; }
    LButton* placeOrderButton() const { return m_place; }
    CustomerPicker* customerPicker() const { return m_customers; }
    QLabel* remainingLabel() const { return m_remaining; }
    QLabel* changeLabel() const { return m_change; }
    QAbstractButton* methodButton(PaymentMethod method) const;

    void placeOrder();

private:
    QWidget* buildBody();
    QWidget* buildMethods(QWidget* parent);
    QWidget* buildCoupon(QWidget* parent);
    QWidget* buildPayment(QWidget* parent);
    void render();
    void renderMethods();

    Services m_services;
    QPointer<QWidget> m_host;
    OrderSummaryRows m_summary;
    QList<QAbstractButton*> m_methods;
    QLabel* m_cashCode = nullptr;
    QLabel* m_noCashAccount = nullptr;
    CustomerPicker* m_customers = nullptr;
    LTextField* m_coupon = nullptr;
    LTextField* m_paid = nullptr;
    QWidget* m_remainingBox = nullptr;
    QLabel* m_remaining = nullptr;
    QWidget* m_cashOnly = nullptr;
    LTextField* m_received = nullptr;
    QLabel* m_change = nullptr;
    LButton* m_place = nullptr;
};
