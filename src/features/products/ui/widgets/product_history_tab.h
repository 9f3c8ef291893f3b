#pragma once

#include "features/products/ui/models/product_history_model.h"

#include <QStackedWidget>

class QLabel;
class QTableView;

// One page of the product activity tabs: a small progress bar while its
// lines are read, the error's text, "No transactions found", or a summary
// strip over the table of lines.
class ProductHistoryTab : public QStackedWidget {
    Q_OBJECT

public:
    // The strip above the table: a text at the start in the primary colour,
    // a second one at the end in the hue given.
    struct Summary {
        QString first;
        QString second;
        Hue secondHue = Hue::green;
    };

    ProductHistoryTab(QStringList headers, QWidget* parent = nullptr);

    void showBusy();
    void showError(const QString& message);
    void showRows(QList<ProductHistoryRow> rows, std::optional<Summary> summary);

    const ProductHistoryModel& model() const { return *m_model; }
    QTableView* table() const { return m_table; }

private:
    QWidget* buildContent();

    ProductHistoryModel* m_model;
    QWidget* m_busy = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_empty = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_summary = nullptr;
    QLabel* m_summaryFirst = nullptr;
    QLabel* m_summarySecond = nullptr;
    QTableView* m_table = nullptr;
};
