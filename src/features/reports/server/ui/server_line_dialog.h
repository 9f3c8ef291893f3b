#pragma once

#include "features/reports/server/data/server_report_repository.h"

#include <QDialog>

#include <functional>

class LButton;
class QLabel;
class QLineEdit;

// What a line's action sheet offers beside the correction.
struct ServerLineActions {
    // "Open Order" or "Open Invoice" is offered.
    bool canOpenDocument = true;
    std::function<void()> openDocument;
    std::function<void()> openProduct;
};

// The correction of a sold line's quantity, or of a purchased line's quantity
// and unit price. Save checks the typed numbers (a quantity above zero, a
// price of zero or more) and sends nothing while one is refused; the dialog
// closes only when the server confirms the correction, and any other answer
// keeps it open with the error.
class ServerLineDialog : public QDialog {
    Q_OBJECT

public:
    using Send = std::function<QCoro::Task<void>(double quantity, double unitPrice)>;

    // `withPrice` adds the unit price field.
    ServerLineDialog(QWidget* host, const QString& title, double quantity,
                     std::optional<double> unitPrice, Send send, std::function<void()> onCorrected);

private:
    void save();

    QWidget* m_host;
    Send m_send;
    std::function<void()> m_onCorrected;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_price = nullptr;
    QLabel* m_quantityError = nullptr;
    QLabel* m_priceError = nullptr;
    QLabel* m_error = nullptr;
    LButton* m_save = nullptr;
};

// The action sheet of a sold line: open its order, correct a pending order's
// quantity (a locked row otherwise), edit its product.
void openSoldLineSheet(QWidget* host, const SoldGoodsItem& item, ServerReportRepository& repository,
                       const ServerLineActions& actions, std::function<void()> onCorrected);
// The action sheet of a purchased line: open its invoice's purchase order,
// correct a draft invoice's line (a locked row otherwise), edit its product.
void openPurchasedLineSheet(QWidget* host, const PurchasedGoodsItem& item,
                            ServerReportRepository& repository, const ServerLineActions& actions,
                            std::function<void()> onCorrected);
