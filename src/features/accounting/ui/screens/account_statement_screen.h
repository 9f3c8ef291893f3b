#pragma once

#include <QWidget>

class AccountStatementRepository;
class LoadStateStack;
class QLabel;
class StatementListModel;
class StatementRangeState;

// An account's movements within the application's statement range: the
// range bar (its dates, or "Date Range", and a clear button while one is
// set), then the opening and closing balances with the total debit and
// credit over the lines, one row each in a list view. The statement is read
// on opening and at every change of the range; it comes from the local
// vouchers a page at a time as the list is scrolled, or from the server when
// they hold none.
class AccountStatementScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        AccountStatementRepository& statements;
        StatementRangeState& range;
    };

    // `title` is the account's name as the page that opened this one showed
    // it; none gives "Statement".
    AccountStatementScreen(Services services, QString id, QString title, QWidget* parent = nullptr);

    LoadStateStack* states() const { return m_states; }
    StatementListModel* lines() const { return m_lines; }

signals:
    // A read ended.
    void loaded();

private:
    QWidget* buildRangeBar();
    QWidget* buildContent();
    void load();

    Services m_services;
    QString m_id;
    int m_load = 0;
    LoadStateStack* m_states = nullptr;
    StatementListModel* m_lines = nullptr;
    QLabel* m_opening = nullptr;
    QLabel* m_closing = nullptr;
    QLabel* m_debit = nullptr;
    QLabel* m_credit = nullptr;
};
