#pragma once

#include "features/orders/data/order_repository.h"
#include "features/printing/data/receipt_data.h"

#include <QWidget>

#include <optional>

class ActionRunner;
class DocumentLinesModel;
class LButton;
class LoadStateStack;
class PrintService;
struct DocumentLineRow;
class PrintSettingsStore;
class QBoxLayout;
class QLabel;
class QVBoxLayout;
class Router;

// One sales order: the server's refusal of a sale or refund when there is
// one, its status, details, payment, lines and billing, with the
// three things that can be done with it: reprint its receipt, move it to its
// next status (through ActionRunner), and open its refund (confirmed and
// delivered orders, once the refund screen exists); one the server did not
// accept offers its deletion alone, which asks first and then leaves the
// page. It reads the order once, and again after a status change, on Retry
// and back from the refund.
class OrderDetailScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        OrderRepository& repository;
        PrintSettingsStore& printSettings;
        PrintService& printService;
        Router& router;
    };

    OrderDetailScreen(Services services, QString orderId, QWidget* parent = nullptr);

    const std::optional<OrderWithItems>& order() const { return m_order; }
    // Reads the order again.
    void reload();
    // The receipt a reprint of the order shows; none before the order is read.
    std::optional<ReceiptData> receiptData() const;
    void printReceipt();
    // Offers the allowed statuses; the chosen one is stored (changeStatusTo).
    void openStatusDialog();
    // Stores the status, says so and reads the order again; the change
    // button is busy meanwhile.
    void changeStatusTo(OrderStatus status);
    // Asks, then deletes the sale or refund the server did not accept
    // (OrderRepository::deleteRefused) and leaves the page.
    void deleteRefused();
    // Sends its failed changes again (OrderRepository::retrySend).
    void retrySend();
    bool isBusy() const;
    const DocumentLinesModel& lines() const { return *m_lines; }
    // The order's lines as the page shows them: the name over the line's tax
    // and its profit (green, red at a loss), the whole quantity, the price
    // and the line's total.
    static QList<DocumentLineRow> lineRows(const QList<OrderItem>& items);

signals:
    // The order was read (or found missing, or failed).
    void loaded();
    void statusChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showOrder(const std::optional<OrderWithItems>& order);
    void showError(const QString& error);
    void fillContent();
    QWidget* statusHeaderCard();
    QWidget* infoCard();
    QWidget* paymentCard();
    QWidget* itemsCard();
    QWidget* billingCard();
    QWidget* actionBlock();
    void placeSideCards();
    void setBusy(bool busy);

    Services m_services;
    QString m_id;
    std::optional<OrderWithItems> m_order;
    LoadStateStack* m_states = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QBoxLayout* m_sideBySide = nullptr;
    QLabel* m_customerValue = nullptr;
    ActionRunner* m_runner = nullptr;
    DocumentLinesModel* m_lines = nullptr;
    // The buttons an action under way disables; the first shows it busy.
    QList<LButton*> m_busyButtons;
};
