#pragma once

#include "core/theme/colors.h"
#include "features/accounting/data/statement.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <qcoro/qcorotask.h>

#include <functional>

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

// Statement lines for a list view; the line is under EntryRole. Lines given
// with where the next ones start, and the read of a page, come a page at a
// time as the view asks for more (canFetchMore/fetchMore).
class StatementListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { EntryRole = Qt::UserRole + 1 };
    // Reads the lines after a cursor.
    using PageRead = std::function<QCoro::Task<StatementPage>(StatementCursor)>;

    using QAbstractListModel::QAbstractListModel;

    // Shows `entries` in place of the lines shown; a page still being read
    // for the lines replaced is dropped when it comes.
    void setEntries(QList<StatementEntry> entries, std::optional<StatementCursor> next = {},
                    PageRead readPage = {});
    const QList<StatementEntry>& entries() const { return m_entries; }
    bool reading() const { return m_reading; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // A page was added, or its read failed (the next fetch tries it again).
    void pageRead();

private:
    QList<StatementEntry> m_entries;
    std::optional<StatementCursor> m_next;
    PageRead m_readPage;
    bool m_reading = false;
    quint64 m_generation = 0;
};
