/*
 * Turns the accounts table into the ordered lines a chart view shows and keeps them current.
 * AccountChart builds a query from the filter and its set of opened ids, then watches the table
 * with selectChartLines() as the read. Each answer replaces the lines and prunes the opened ids; a
 * toggle, a filter change or a reload replaces the watch itself.
 */
#include "features/accounting/providers/account_chart.h"

#include "core/db/app_database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/formatters.h"
#include "features/accounting/data/account_repository.h"

#include <QHash>

#include <functional>

QList<AccountLine> selectChartLines(Session& session, const ChartQuery& query) {
    QList<AccountLine> lines;
    if (query.search && !query.search->isEmpty()) {
        for (const Account& account :
             AccountRepository::selectMatching(session, query.type, query.search))
            lines.append({account, 0, -1, false});
        return lines;
    }
    const QHash<QString, int> counts = AccountRepository::selectChildCounts(session);
    // Ids that already have a line. If A is open and its open child B lists A as a child again, A
    // is skipped there; otherwise the recursion would not end.
    QSet<QString> placed;
    std::function<void(const Account&, int)> add = [&](const Account& account, int depth) {
        if (placed.contains(account.id))
            return;
        placed.insert(account.id);
        const int children = counts.value(account.id, 0);
        const bool open = query.expanded.contains(account.id);
        lines.append({account, depth, children, open});
        if (open && children > 0)
            for (const Account& child : AccountRepository::selectChildren(session, account.id))
                add(child, depth + 1);
    };
    for (const Account& root : AccountRepository::selectRoots(session, query.type))
        add(root, 0);
    return lines;
}

QString chartBalanceText(double balance) {
    const QString digits = Formatters::amount(qAbs(balance));
    return balance < 0 ? QStringLiteral("(") + digits + QStringLiteral(")") : digits;
}

Hue balanceHue(double balance) {
    return balance < 0 ? Hue::red : Hue::green;
}

QString accountTitle(const Account& account) {
    const QString name = readingName(account);
    return name.trimmed().isEmpty() ? account.code : name;
}

AccountChart::AccountChart(AppDatabase& db, AccountChartFilter& filter, QObject* parent)
    : QObject(parent)
    , m_db(db)
    , m_filter(filter) {
    connect(&m_filter, &ListFilterBase::changed, this, &AccountChart::restart);
    restart();
}

// Defined here because the header only declares Watch, and unique_ptr needs the complete type to
// delete it.
AccountChart::~AccountChart() = default;

void AccountChart::toggle(const QString& accountId) {
    if (!m_expanded.remove(accountId))
        m_expanded.insert(accountId);
    restart();
}

void AccountChart::reload() {
    restart();
}

void AccountChart::restart() {
    const std::optional<AccountType> type = m_filter.status();
    // The query holds a copy of the opened ids, so a later toggle reaches the read only through
    // restart().
    ChartQuery query{.type = type ? std::optional(statusWire(*type)) : std::nullopt,
                     .search = m_filter.searchOrNone(),
                     .expanded = m_expanded};
    // The lines shown stay until the new read answers.
    m_watch =
        m_db.watch<QList<AccountLine>>({QStringLiteral("accounts")}, [query](Session& session) {
            return selectChartLines(session, query);
        });
    Watch<QList<AccountLine>>* watch = m_watch.get();
    connect(watch, &WatchBase::changed, this, [this, watch] {
        // An answer from a watch that has since been replaced belongs to an older query and is
        // dropped.
        if (watch != m_watch.get() || !watch->value())
            return;
        // Lines of closed accounts no longer shown are forgotten.
        QSet<QString> shown;
        for (const AccountLine& line : *watch->value())
            shown.insert(line.account.id);
        // Closing A hides its open child B, so B is dropped here and comes back closed when A is
        // opened again. A search lists only matches, so the ids are kept for the return to the
        // tree.
        if (!searching())
            m_expanded.intersect(shown);
        m_lines = *watch->value();
        m_error.clear();
        const bool wasReady = m_status == ListStatus::ready;
        m_status = ListStatus::ready;
        // Lines, error and status are all set before either signal, so a listener reads one
        // consistent state.
        emit linesChanged();
        if (!wasReady)
            emit statusChanged();
    });
    connect(watch, &WatchBase::failed, this, [this, watch](const QString& message) {
        if (watch != m_watch.get())
            return;
        m_error = message;
        m_status = ListStatus::failed;
        emit statusChanged();
    });
}
