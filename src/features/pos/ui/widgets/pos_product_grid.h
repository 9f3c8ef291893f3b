#pragma once

#include <QWidget>

class ProductListModel;
class ProductListNotifier;
class PosProductCardDelegate;
class QLabel;
class QListView;
class QStackedWidget;
struct Product;

// The point-of-sale product grid: product cards over the product list state,
// a shimmer while the first page loads (and while an empty list is read
// again after a write to the products), "Error: …" after a failed load and
// the empty state when nothing matches. The columns follow the grid's own
// width (4 from 900 pixels, 3 from 600, else 2), each cell 0.72 times as
// wide as high and filled by its card. The grid fills as it scrolls: the view asks for the next
// page once its last card comes into view, and tells the list which rows it
// shows so that a write reads those again.
class PosProductGrid : public QWidget {
    Q_OBJECT

public:
    PosProductGrid(ProductListNotifier& list, ProductListModel& model, QWidget* parent = nullptr);

    QListView* view() const { return m_view; }
    // The number of columns for a grid this wide.
    static int columnsFor(int width);

signals:
    // A card was tapped (also one out of stock).
    void productTapped(const Product& product);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void layoutCells();
    void reportVisibleRows();

    ProductListNotifier& m_list;
    ProductListModel& m_model;
    QStackedWidget* m_body;
    QWidget* m_shimmer;
    QWidget* m_empty;
    QLabel* m_error;
    QListView* m_view;
    PosProductCardDelegate* m_delegate;
};
