#pragma once

#include "core/db/tables/hr_tables.h"
#include "shared/widgets/document_card_painting.h"

#include <QStyledItemDelegate>

// Paints one payroll run as a document card: the period, its status pill,
// the reference and the run's total.
class PayrollCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    static document_card::Content contentOf(const Payroll& run);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
