#pragma once

#include "core/db/tables/accounts_table.h"
#include "core/utils/following_list_model.h"
#include "features/accounting/data/account_type.h"

#include <QObject>
#include <QSet>

#include <memory>

class AppDatabase;
class Session;
template <class T> class Watch;

// One visible line of the chart of accounts.
struct AccountLine {
    Account account;
    int depth = 0;
    // The account's active children; -1 on a line of the flat search list.
    int childCount = -1;
    bool expanded = false;

    bool flat() const { return childCount < 0; }
    // A tap opens the line rather than the account's page.
    bool opens() const { return !flat() && (childCount > 0 || account.isParent); }
    bool operator==(const AccountLine&) const = default;
};

// What the chart shows: the search (none or blank: the tree), the type chip
// and the accounts opened in the tree.
struct ChartQuery {
    std::optional<QString> type;
    std::optional<QString> search;
    QSet<QString> expanded;
};

// The chart's lines. Searching: every active account that matches, at any
// depth, as flat lines. Otherwise the active roots, each opened line followed
// by its active children, a level deeper, each level by code; the number of
// children comes from one grouped read and only opened lines read theirs.
// An account met twice (a loop in stored parents) is shown once.
QList<AccountLine> selectChartLines(Session& session, const ChartQuery& query);

// The text of a balance on the chart: two decimals with thousands commas, no
// symbol, a negative amount (even one that rounds to 0.00) in parentheses.
QString chartBalanceText(double balance);
// Green for zero or more, red below.
Hue balanceHue(double balance);
// An account's name in the reading language, its code when that is blank.
QString accountTitle(const Account& account);

// The chart's lines as the database changes: re-read after every committed
// write to the accounts, and when the filter or the opened lines change.
class AccountChart : public QObject {
    Q_OBJECT

public:
    AccountChart(AppDatabase& db, AccountChartFilter& filter, QObject* parent = nullptr);
    ~AccountChart() override;

    const QList<AccountLine>& lines() const { return m_lines; }
    ListStatus status() const { return m_status; }
    QString error() const { return m_error; }
    bool searching() const { return m_filter.searchOrNone().has_value(); }
    // Opens a closed line or closes an open one (and, with it, its subtree).
    void toggle(const QString& accountId);
    // Reads again from the start (F5, the refresh button).
    void reload();

signals:
    void linesChanged();
    void statusChanged();

private:
    void restart();

    AppDatabase& m_db;
    AccountChartFilter& m_filter;
    QSet<QString> m_expanded;
    std::unique_ptr<Watch<QList<AccountLine>>> m_watch;
    QList<AccountLine> m_lines;
    ListStatus m_status = ListStatus::loading;
    QString m_error;
};
