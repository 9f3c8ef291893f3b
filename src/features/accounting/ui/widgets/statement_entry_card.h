#pragma once

#include "core/theme/colors.h"
#include "features/accounting/data/statement.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

// Draws one statement line as a list row: a tinted icon box (receipt for a
// debit line, payments for a credit line), the voucher kind's title with the
// type badge, the date and voucher number, the description when there is one,
// and at the end the amount on the line's side (red debit, green credit) over
// the running balance without its sign. Rows do not react to taps.
class StatementEntryCard : public QStyledItemDelegate {
    Q_OBJECT

public:
    // What a line shows, in the language in force.
    struct Look {
        bool debit = false;
        QString title;
        QString badge;
        Hue badgeHue = Hue::slate;
        QString dateLine;
        QString description;
        QString amount;
        QString balance;
        bool operator==(const Look&) const = default;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    static Look lookOf(const StatementEntry& entry);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Statement lines for a list view; the line is under EntryRole.
class StatementListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { EntryRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(QList<StatementEntry> entries);
    const QList<StatementEntry>& entries() const { return m_entries; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<StatementEntry> m_entries;
};
