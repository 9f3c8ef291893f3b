#pragma once

#include "core/db/tables/accounts_table.h"

#include <QWidget>

class AccountRepository;
class LoadStateStack;
class QLabel;
class QToolButton;
class QVBoxLayout;
class Router;

// One account: its code and names with the type and nature badges, its
// current and opening balances, its flags and role, an edit button (not for
// a system account) and the way to its statement. Deleted accounts open too.
// The account is read when the page opens and again when a page pushed over
// it closes (the form may have changed it).
class AccountDetailScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        AccountRepository& repository;
        Router& router;
    };

    AccountDetailScreen(Services services, QString id, QWidget* parent = nullptr);

    LoadStateStack* states() const { return m_states; }

signals:
    // A read ended (found, missing or failed).
    void loaded();

private:
    void load();
    void present(const Account& account);
    QWidget* infoCard(const Account& account);
    QWidget* balanceCard(const Account& account);
    QWidget* badgesCard(const Account& account);

    Services m_services;
    QString m_id;
    int m_load = 0;
    QLabel* m_title = nullptr;
    QToolButton* m_edit = nullptr;
    LoadStateStack* m_states = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_column = nullptr;
};
