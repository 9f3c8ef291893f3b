#pragma once

#include "core/db/app_database.h"
#include "features/returns/data/return_repository.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class Clock;
class ContactRepository;
class LButton;
class QPlainTextEdit;
class OrderRepository;
class ProductRepository;
class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ReturnItemsNotifier;
class ReturnPickerSheet;
class Router;

// "Create Sales Return" (route "sales-return-create") and "Create Purchase
// Return" (route "purchase-return-create"): the customer or supplier, the
// return date, the lines (added from the product picker, or, for a sales
// return, loaded from a completed order), the refund method of a sales
// return, a reason and notes; Save stores a draft, Approve Return stores it
// and approves it. The lines live in the shared holder: a sales form starts
// with what the order list put there, a purchase form starts empty, and both
// empty it when they close.
class CreateReturnScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ReturnRepository& repository;
        ReturnItemsNotifier& items;
        ProductRepository& products;
        ContactRepository& contacts;
        OrderRepository& orders;
        Router& router;
        const Clock& clock;
    };

    CreateReturnScreen(Services services, ReturnKind kind, QWidget* parent = nullptr);
    ~CreateReturnScreen() override;

    ReturnKind kind() const { return m_kind; }
    const std::optional<QString>& contactId() const { return m_contactId; }
    const QDateTime& returnDate() const { return m_returnDate; }
    void setReturnDate(const QDateTime& date);
    const QString& refundMethod() const { return m_refundMethod; }
    bool isSaving() const { return m_saving; }
    // The picker sheet open now, or null.
    ReturnPickerSheet* openPicker() const { return m_picker; }

    void pickContact();
    void addItem();
    void loadFromOrder();
    void save();
    void saveAndApprove();

private:
    void buildParty(QVBoxLayout* column);
    void buildDate(QVBoxLayout* column);
    void buildRefundMethod(QVBoxLayout* column);
    void buildFields(QVBoxLayout* column);
    void buildLines(QVBoxLayout* column);
    void buildActions(QVBoxLayout* column);
    QLabel* sectionLabel(const QString& text);
    void renderParty();
    void renderLines();
    void renderButtons();
    void pickDate();
    void loadProducts(const QString& search, qint64 offset);
    void chooseOrder(const Order& order);
    void run(bool approve);
    void settle(const QString& message);

    Services m_services;
    ReturnKind m_kind;
    std::optional<QString> m_contactId;
    std::optional<QString> m_contactName;
    QDateTime m_returnDate;
    QString m_refundMethod = QStringLiteral("cash");
    bool m_saving = false;
    // The return a save-and-approve stored whose approval then failed: the
    // next press approves it rather than storing another.
    std::optional<QString> m_unapproved;

    ReturnPickerSheet* m_picker = nullptr;
    QList<Product> m_pickerProducts;
    QList<Order> m_pickerOrders;
    QList<Order> m_pickerShownOrders;
    QString m_productSearch;
    bool m_productsExhausted = false;
    bool m_productsLoading = false;
    int m_productGeneration = 0;

    QPushButton* m_partyField;
    QPushButton* m_dateField;
    QButtonGroup* m_refundGroup = nullptr;
    QPlainTextEdit* m_reason;
    QPlainTextEdit* m_notes;
    QVBoxLayout* m_lines;
    QLabel* m_total;
    LButton* m_save;
    LButton* m_approve;
};
