#pragma once

#include "features/pos/ui/widgets/order_summary_rows.h"

#include <QWidget>

class AppDatabase;
class CartLineDelegate;
class CartLineModel;
class CartNotifier;
class LButton;
class NetworkImageLoader;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The cart of the point of sale: a header with the item count and "Clear
// Cart" (after a confirmation), the lines (or "Cart is empty"), and while the
// cart holds lines its summary and "Proceed to Checkout". A line's stepper,
// remove icon, price line, discount and unit chip act on the cart through
// its operations. It shows the cart live.
class CartPanel : public QWidget {
    Q_OBJECT

public:
    CartPanel(CartNotifier& cart, AppDatabase& db, NetworkImageLoader* images,
              QWidget* parent = nullptr);

    QListView* view() const { return m_view; }
    CartLineModel& model() const { return *m_model; }
    LButton* checkoutButton() const { return m_checkout; }
    // Acts on the part of a line as a tap on it does.
    void tapPart(int row, int part);

signals:
    void checkoutRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeader(QVBoxLayout* layout);
    void buildSummary(QVBoxLayout* layout);
    void render();
    void confirmClear();

    CartNotifier& m_cart;
    CartLineModel* m_model;
    CartLineDelegate* m_delegate;
    QLabel* m_countPill;
    QPushButton* m_clear;
    QStackedWidget* m_body;
    QWidget* m_empty;
    QListView* m_view;
    QWidget* m_summary;
    OrderSummaryRows m_rows;
    LButton* m_checkout;
};
