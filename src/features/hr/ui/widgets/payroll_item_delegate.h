#pragma once

#include "core/db/tables/hr_tables.h"

#include <QStyledItemDelegate>

#include <optional>

// Paints one item of a payroll run: the employee's initial, name and days,
// the net with its status pill, the parts of the net (base salary,
// allowances, deductions and the absent days' deduction), and, while the
// item can be paid, its "Mark as Paid" button. A tap on the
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

    // One part of the net under the divider: its caption and its amount
    // with its sign.
    struct Part {
        QString caption;
        QString amount;

        bool operator==(const Part&) const = default;
    };
    // The parts of the item's net, in the order painted: every part its net
    // is made of, the absent days' deduction too, as the payslip lists them.
    static QList<Part> partsOf(const PayrollItem& item);

    // Where the payment button of a row in `rect` is, in view coordinates.
    static QRect payRect(const QRect& rect, Qt::LayoutDirection direction);

signals:
    void payRequested(int row);
    void openRequested(int row);

private:
    bool offersPayment(const QModelIndex& index) const;

    std::optional<Payroll> m_run;
};
