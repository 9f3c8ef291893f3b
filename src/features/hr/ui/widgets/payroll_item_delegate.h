#pragma once

#include "core/db/tables/hr_tables.h"

#include <QStyledItemDelegate>

#include <optional>

// Paints one item of a payroll run: the employee's initial, name and days,
// the net with its status pill, the base salary, allowances and deductions,
// and, while the item can be paid, its "Mark as Paid" button. A tap on the
// button asks for the payment, anywhere else opens the payslip.
class PayrollItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 10;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The run the items belong to (whether its items can be paid).
    void setRun(const std::optional<Payroll>& run) { m_run = run; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where the payment button of a row in `rect` is, in view coordinates.
    static QRect payRect(const QRect& rect, Qt::LayoutDirection direction);

signals:
    void payRequested(int row);
    void openRequested(int row);

private:
    bool offersPayment(const QModelIndex& index) const;

    std::optional<Payroll> m_run;
};
