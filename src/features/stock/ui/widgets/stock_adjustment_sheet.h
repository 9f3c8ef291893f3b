#pragma once

#include "core/db/tables/products_table.h"
#include "features/stock/data/stock_adjustment_reason.h"

#include <QWidget>

#include <functional>

class LBottomSheet;
class LButton;
class LTextField;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class StockRepository;

// The sheet that moves one product's stock up or down by hand, with a reason
// and an optional note. A quantity the shared reader refuses, or below 1,
// shows "Enter a valid number" under the field and saves nothing. Saved, it
// reports the new quantity through `onAdjusted`, shows "Stock adjusted
// successfully" and closes; a refusal (not found, below zero) shows "Cannot
// decrease stock below zero", any other failure "Error: " and its text, and
// the sheet stays open with its entries.
class StockAdjustmentSheet : public QWidget {
    Q_OBJECT

public:
    StockAdjustmentSheet(StockRepository& repository, Product product,
                         std::function<void()> onAdjusted, QWidget* parent = nullptr);

    LTextField* quantityField() const { return m_quantity; }
    QComboBox* reasonBox() const { return m_reason; }
    QPlainTextEdit* noteField() const { return m_note; }
    QPushButton* increaseButton() const { return m_increase; }
    QPushButton* decreaseButton() const { return m_decrease; }
    LButton* saveButton() const { return m_save; }

    void submit();

private:
    void buildDirection(class QVBoxLayout* layout);

    StockRepository& m_repository;
    Product m_product;
    std::function<void()> m_onAdjusted;
    QPushButton* m_increase;
    QPushButton* m_decrease;
    LTextField* m_quantity;
    QComboBox* m_reason;
    QPlainTextEdit* m_note;
    LButton* m_save;
};

// Opens the sheet over `parent`'s window, as high as its content needs.
LBottomSheet* showStockAdjustmentSheet(QWidget* parent, StockRepository& repository,
                                       const Product& product, std::function<void()> onAdjusted);
