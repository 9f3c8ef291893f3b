#pragma once

#include <QWidget>

class CheckoutState;
class ContactListFilter;
class ContactListModel;
class ContactRepository;
class LSearchBar;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;

// Who buys: a header that shows the chosen customer (or "Walk-in Customer")
// and folds open a search, the walk-in row and the live list of customers
// whose name or phone contains the search. A pick sets the checkout's
// customer and folds the section shut; the header's cross clears it. The
// search text outlives a fold while the field starts empty again.
class CustomerPicker : public QWidget {
    Q_OBJECT

public:
    CustomerPicker(CheckoutState& checkout, ContactRepository& contacts, QWidget* parent = nullptr);
    ~CustomerPicker() override;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QListView* list() const { return m_list; }
    LSearchBar* searchField() const { return m_search; }
    // Chooses the customer at `row` of the list, as a tap does.
    void pickRow(int row);
    void pickWalkIn();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildSection();
    void renderHeader();
    void renderList();

    CheckoutState& m_checkout;
    ContactListFilter* m_filter;
    ContactListModel* m_model;
    bool m_expanded = false;
    QWidget* m_header;
    QLabel* m_name;
    QToolButton* m_clear;
    QLabel* m_arrow;
    QWidget* m_section;
    LSearchBar* m_search;
    QWidget* m_walkIn;
    QStackedWidget* m_body;
    QLabel* m_loading;
    QLabel* m_failed;
    QLabel* m_none;
    QListView* m_list;
};
