#pragma once

#include "features/purchasing/providers/purchase_order_draft.h"
#include "features/purchasing/ui/widgets/po_item_sheet.h"
#include "shared/app/form_drafts.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ContactRepository;
class DocumentLinesView;
class LButton;
class PurchaseOrderRepository;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class Router;

// Drafts a new purchase order or rewrites a draft: the supplier (picked in a
// sheet), the order and expected dates, the notes and the lines (entered in
// the item sheet, or started from a scanned code), with the running total.
// What is entered and its rules are the PurchaseOrderDraft's, which the
// feature keeps (one for a new order, one per order rewritten); the form
// shows it, and a form built again beside another (in another language)
// shows it as it is. Save checks the supplier, then the lines, and hands them
// to the repository.
class PurchaseOrderFormScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        PurchaseOrderRepository& repository;
        ContactRepository& contacts;
        Router& router;
        PoItemSheet::Services items;
        // The product a scanned code names, if any.
        std::function<QCoro::Task<std::optional<Product>>(QString code)> findByCode;
    };

    // A draft without an id is a new order; a draft made for this form of an
    // order rewritten reads the order.
    PurchaseOrderFormScreen(Services services, HeldDraft<PurchaseOrderDraft> draft,
                            QWidget* parent = nullptr);
    ~PurchaseOrderFormScreen() override;

    PurchaseOrderDraft& draft() const { return *m_draft; }
    PoItemsNotifier& items() const { return m_draft->items(); }
    std::optional<QString> supplierId() const { return m_draft->supplierId(); }
    QDateTime orderDate() const { return m_draft->orderDate(); }
    std::optional<QDateTime> expectedDate() const { return m_draft->expectedDate(); }
    bool isSaving() const { return m_saving; }

    void setSupplier(const QString& id, const std::optional<QString>& name);
    void setOrderDate(const QDateTime& date);
    void setExpectedDate(const QDateTime& date);
    // Appends a line the item sheet gave, with its product's name for its card.
    void addLine(const PurchaseOrderItemInput& line, const QString& productName);
    // Opens the item sheet, with a product already chosen after a scan.
    void addItem(const std::optional<Product>& preselected = std::nullopt);
    // What a code from the scanner leads to: the sheet with its product, or
    // "Product not found".
    void handleScannedCode(const QString& code);
    void save();

signals:
    // An order being edited was read (or found missing).
    void loaded();
    void savedOrder();

private:
    void buildHeader(QVBoxLayout* layout);
    // The supplier, dates and notes cards; the lines with their heading; the
    // grand total and the save button.
    void buildCards(QVBoxLayout* body);
    void buildFieldCards(QVBoxLayout* body);
    void buildLines(QVBoxLayout* body);
    void buildFooter(QVBoxLayout* body);
    void renderHeader();
    void renderLines();
    void load();
    void pickDay(bool expected);
    void scan();
    void showError(const QString& text);

    Services m_services;
    HeldDraft<PurchaseOrderDraft> m_draft;
    bool m_saving = false;
    QPushButton* m_supplierBox = nullptr;
    QPushButton* m_dateBox = nullptr;
    QPushButton* m_expectedBox = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_linesTitle = nullptr;
    QWidget* m_noLines = nullptr;
    DocumentLinesView* m_lineView = nullptr;
    QLabel* m_total = nullptr;
    LButton* m_save = nullptr;
};
