#pragma once

#include "core/db/app_database.h"
#include "features/returns/data/return_repository.h"

#include <QWidget>

class Clock;
class ContactRepository;
class DocumentLinesModel;
class DocumentLinesView;
class LButton;
class OrderRepository;
class ProductRepository;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class ReturnDraft;
class ReturnPickerSheet;
class Router;
struct ActionOutcome;

// "Create Sales Return" (route "sales-return-create") and "Create Purchase
// Return" (route "purchase-return-create"): the customer or supplier, the
// return date, the lines (added from the product picker, or, for a sales
// return, loaded from a completed order), the refund method of a sales
// return, a reason and notes; Save stores a draft, Approve Return stores it
// and approves it. What is entered, and the save, are the ReturnDraft's,
// which the feature keeps; the screen shows it and hands it what is picked
// and typed.
class CreateReturnScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ReturnDraft& draft;
        ReturnRepository& repository;
        ProductRepository& products;
        ContactRepository& contacts;
        OrderRepository& orders;
        Router& router;
        const Clock& clock;
    };

    explicit CreateReturnScreen(Services services, QWidget* parent = nullptr);
    ~CreateReturnScreen() override;

    ReturnDraft& draft() const { return m_services.draft; }
    bool isSaving() const;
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
    void renderHeader();
    void renderLines();
    void pickDate();
    void loadProducts(const QString& search, qint64 offset);
    void chooseOrder(const Order& order);
    void searchOrders(const QString& search);
    void showPickerOrders(const QList<Order>& orders);
    // The quantity dialog over the line at `row`, when it was loaded from a sale.
    void changeQuantity(int row);
    void settle(bool approved, const ActionOutcome& outcome);

    Services m_services;

    // The open picker and what its rows stand for.
    ReturnPickerSheet* m_picker = nullptr;
    QList<Product> m_pickerProducts;
    // The orders the order picker shows, in its rows' order.
    QList<Order> m_pickerOrders;
    int m_orderGeneration = 0;
    QString m_productSearch;
    bool m_productsExhausted = false;
    bool m_productsLoading = false;
    int m_productGeneration = 0;

    QPushButton* m_partyField;
    QPushButton* m_dateField;
    QButtonGroup* m_refundGroup = nullptr;
    QPlainTextEdit* m_reason;
    QPlainTextEdit* m_notes;
    QLabel* m_noLines;
    DocumentLinesModel* m_lineRows;
    DocumentLinesView* m_lineView;
    QLabel* m_total;
    LButton* m_save;
    LButton* m_approve;
    // A line's remove button was pressed: the click on its line that follows
    // opens nothing.
    bool m_lineRemoved = false;
};
