#pragma once

#include "features/orders/data/order_repository.h"
#include "features/orders/providers/refund_rules.h"

#include <QWidget>

#include <optional>

class LButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class RefundState;
class Router;

// The refund of one sales order: which of its lines, how many units of each,
// why, an optional note, the refund's figures, then the refund itself after a
// confirmation. Cancelled and refunded orders are refused. Nothing can be
// chosen until the quantities refunded so far have been read, nor after
// reading them failed.
class RefundScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        OrderRepository& orders;
        RefundRepository& refunds;
        RefundState& state;
        Router& router;
    };

    RefundScreen(Services services, QString orderId, QWidget* parent = nullptr);

    const std::optional<OrderWithItems>& order() const { return m_order; }
    // Empty until the refunded quantities are read.
    const QList<RefundLineLimit>& limits() const { return m_limits; }
    // What a confirmation would refund now.
    QList<RefundItem> selectedItems() const;
    // Asks for a confirmation, then records the refund.
    void confirmAndProcess();

signals:
    // The order was read (or found missing, or failed).
    void loaded();
    // The refunded quantities were read, or reading them failed.
    void limitsLoaded();
    // A refund was recorded; the screen then closes.
    void refunded(const QString& refundId);

private:
    enum class LimitsState { loading, loaded, failed };

    // The widgets of one order line.
    struct LineRow {
        QString lineId;
        QCheckBox* check = nullptr;
        QLabel* name = nullptr;
        QLabel* refunded = nullptr;
        QWidget* spinner = nullptr;
        QPushButton* minus = nullptr;
        QLabel* value = nullptr;
        QPushButton* plus = nullptr;
    };

    void buildStates();
    void load();
    void showOrder(const std::optional<OrderWithItems>& order);
    void showError(const QString& error);
    void showEmpty(const QString& icon, const QString& title, const QString& name);
    void buildForm();
    QWidget* orderHeader();
    QWidget* lineRow(const OrderItem& line);
    QWidget* reasonField();
    QWidget* summaryCard();
    QWidget* bottomBar();
    void loadLimits();
    void choose(const QString& lineId, int quantity);
    void refresh();
    void refreshLines();
    void refreshSummary();
    void refreshButton();

    Services m_services;
    QString m_id;
    std::optional<OrderWithItems> m_order;
    QList<RefundLineLimit> m_limits;
    LimitsState m_limitsState = LimitsState::loading;
    QHash<QString, bool> m_selected;
    QHash<QString, int> m_chosen;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_form = nullptr;
    QVBoxLayout* m_formLayout = nullptr;
    QList<LineRow> m_rows;
    QLabel* m_limitsError = nullptr;
    QComboBox* m_reason = nullptr;
    QPlainTextEdit* m_note = nullptr;
    QLabel* m_unitsValue = nullptr;
    QLabel* m_taxValue = nullptr;
    QLabel* m_amountValue = nullptr;
    LButton* m_process = nullptr;
};
