#pragma once

#include "features/purchasing/data/purchase_order_repository.h"
#include "shared/widgets/document_sections.h"

#include <QWidget>

class ActionRunner;
class DocumentLinesModel;
class LButton;
class LoadStateStack;
struct DocumentLineRow;
class QVBoxLayout;
class Router;

// One purchase order: its status, header, lines and total, and the actions
// its status allows (a draft: approve, edit, delete; an approved order:
// invoice, mark as received, cancel; any other status: none). Each confirmed
// action runs alone, its buttons disabled and the first one busy meanwhile.
class PurchaseOrderDetailScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        PurchaseOrderRepository& repository;
        Router& router;
    };

    PurchaseOrderDetailScreen(Services services, QString id, QWidget* parent = nullptr);

    // The action buttons shown, top to bottom.
    QList<LButton*> actionButtons() const;
    bool isBusy() const;
    // Reads the order again.
    void reload();
    const DocumentLinesModel& lines() const { return *m_lines; }
    // The order's lines as the page shows them.
    static QList<DocumentLineRow> lineRows(const PurchaseOrderDetail& detail);

    enum class Action { approve, receive, cancel, remove };

signals:
    // The order was read (or found missing, or failed to read).
    void loaded();

private:
    void buildContent();
    void showDetail(const std::optional<PurchaseOrderDetail>& detail);
    void fillInfo(const PurchaseOrderDetail& detail);
    void fillItems(const PurchaseOrderDetail& detail);
    void fillActions(std::optional<PurchaseOrderStatus> status);
    void setBusy(bool busy);
    void confirmAndRun(Action action);

    Services m_services;
    QString m_id;
    LoadStateStack* m_states = nullptr;
    QVBoxLayout* m_content = nullptr;
    DocumentSections m_sections;
    QList<LButton*> m_buttons;
    ActionRunner* m_runner = nullptr;
    DocumentLinesModel* m_lines = nullptr;
};
