#pragma once

#include "features/accounting/providers/account_chart.h"

// The chart's visible lines for a list view, following AccountChart line by
// line (matched by account id): an opened account's children are inserted
// under it, a closed one's removed, a changed account updated in place.
class AccountChartModel : public FollowingListModel<AccountLine> {
    Q_OBJECT

public:
    enum Role { LineRole = Qt::UserRole + 1 };

    explicit AccountChartModel(AccountChart& chart, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    const AccountLine& lineAt(int row) const { return m_rows.at(row); }
    // The row of that account, -1 for none.
    int rowOf(const QString& accountId) const;

private:
    void follow();

    AccountChart& m_chart;
};

Q_DECLARE_METATYPE(AccountLine)
