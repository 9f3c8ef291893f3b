/*
 * Mirrors the chart's lines into rows: each linesChanged signal hands the whole list to
 * followRows(), which matches old and new rows by account id. The constructor runs it once itself,
 * so the model is filled from the start.
 */
#include "features/accounting/ui/widgets/account_chart_model.h"

#include "features/accounting/providers/account_chart.h"

AccountChartModel::AccountChartModel(AccountChart& chart, QObject* parent)
    : FollowingListModel(parent)
    , m_chart(chart) {
    connect(&chart, &AccountChart::linesChanged, this, &AccountChartModel::follow);
    follow();
}

void AccountChartModel::follow() {
    followRows(m_chart.lines(), [](const AccountLine& line) { return line.account.id; });
}

QVariant AccountChartModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AccountLine& line = m_rows.at(index.row());
    // The delegate reads the whole line through this role; display and accessible text get only
    // code and title.
    if (role == LineRole)
        return QVariant::fromValue(line);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return line.account.code + QStringLiteral(" ") + accountTitle(line.account);
    return {};
}

// A linear search, so the cost grows with the visible lines.
int AccountChartModel::rowOf(const QString& accountId) const {
    for (qsizetype row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].account.id == accountId)
            return int(row);
    return -1;
}
