#pragma once

#include "features/purchasing/data/purchase_invoice_service.h"

#include <QWidget>

class ActionRunner;
class DocumentLinesModel;
class LButton;
class LTextField;
class LoadStateStack;
class QLabel;
class QVBoxLayout;
class Router;
struct DocumentLineRow;

// Turns one approved purchase order into a purchase invoice: previews the
// order, its lines with their tax, the totals and the journal entry to be
// posted, takes the amount paid up front, and once confirmed creates the
// invoice and leaves. A refusal keeps the screen as it was.
class PurchaseInvoiceScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        PurchaseInvoiceService& service;
        Router& router;
    };

    PurchaseInvoiceScreen(Services services, QString orderId, QWidget* parent = nullptr);

    // Reads the preview again.
    void reload();
    // Confirms, then creates the invoice with the paid amount typed.
    void createInvoice();
    bool isBusy() const;
    // The order's lines as the page shows them.
    const DocumentLinesModel& lines() const { return *m_lines; }
    // What each line of the summary shows: its product with its tax under
    // it, its quantity, unit price and total.
    static QList<DocumentLineRow> lineRows(const PurchaseInvoiceSummary& summary);

signals:
    // The preview was read, or failed to read.
    void loaded();

private:
    void showSummary(const PurchaseInvoiceSummary& summary);
    void setBusy(bool busy);

    Services m_services;
    QString m_orderId;
    LoadStateStack* m_states = nullptr;
    QVBoxLayout* m_content = nullptr;
    QWidget* m_bottom = nullptr;
    QLabel* m_grandTotal = nullptr;
    // The grand total of the summary shown: no more may be paid.
    double m_total = 0.0;
    LButton* m_create = nullptr;
    LTextField* m_paid = nullptr;
    ActionRunner* m_runner = nullptr;
    DocumentLinesModel* m_lines = nullptr;
};
