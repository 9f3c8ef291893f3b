#pragma once

#include "core/db/tables/contacts_table.h"

#include <memory>

#include <QWidget>

class ContactRepository;
class ContactStatementRepository;
class DocumentCardModel;
class LButton;
class LoadStateStack;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QTabWidget;
class Router;
class StatementListModel;
class StatementRangeState;
template <class T> class Watch;

// One contact: its details, its balance in words and figures, the payment
// buttons, and three tabs: its statement within the application-wide date
// range, its sales orders and, for suppliers, its purchase orders. Wide
// windows put the details beside the tabs, narrow ones above them. The
// balance and the statement follow the contact's vouchers: a receipt saved
// or approved, numbered or sent while the page is open shows at once.
class ContactDetailScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ContactRepository& repository;
        ContactStatementRepository& statements;
        StatementRangeState& range;
        Router& router;
    };

    ContactDetailScreen(Services services, QString id, QWidget* parent = nullptr);
    ~ContactDetailScreen() override;

    // The width from which the details sit beside the tabs.
    static constexpr int sideBySideWidth = 760;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void loadContact();
    void reloadAfterPop();
    void showContact(const Contact& contact);
    QWidget* buildInfoCard(const Contact& contact);
    QWidget* buildBalance();
    QWidget* buildPaymentButtons(const Contact& contact);
    QWidget* buildStatementTab();
    QWidget* buildOrdersTab();
    QWidget* buildPurchasesTab();
    void loadBalance();
    void loadStatement();
    void loadOrders();
    void loadPurchases();
    void followMoney();
    void arrange();

    Services m_services;
    QString m_id;
    std::unique_ptr<Watch<QString>> m_money;
    std::optional<QString> m_moneySeen;
    std::optional<Contact> m_contact;
    QLabel* m_title = nullptr;
    LButton* m_edit = nullptr;
    LoadStateStack* m_states = nullptr;
    QWidget* m_body = nullptr;
    QBoxLayout* m_bodyLayout = nullptr;
    QScrollArea* m_header = nullptr;
    // The details' host inside m_header, whose layout requests the filter follows.
    QObject* m_headerHost = nullptr;
    QTabWidget* m_tabs = nullptr;
    QWidget* m_balance = nullptr;
    // The balance's loads so far, as m_statementLoad the statement's: only
    // the latest one's answer is shown.
    int m_balanceLoad = 0;
    StatementListModel* m_statement = nullptr;
    LoadStateStack* m_statementStates = nullptr;
    int m_statementLoad = 0;
    DocumentCardModel* m_orders = nullptr;
    LoadStateStack* m_orderStates = nullptr;
    DocumentCardModel* m_purchases = nullptr;
    LoadStateStack* m_purchaseStates = nullptr;
};
