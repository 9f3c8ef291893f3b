/*
 * Builds the label and figure rows that sum up a cart, and later fills in the figures.
 * addOrderSummaryRows creates the labels, lays them into the caller's column and hands back plain
 * pointers to those that change or hide; showOrderSummary writes a cart's totals through these
 * pointers and can be called again for each new state. The labels belong to the parent widget, so
 * the returned rows must not be used after it is gone.
 */
#include "features/pos/ui/widgets/order_summary_rows.h"

#include "core/utils/formatters.h"
#include "features/pos/ui/pos_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Returns name and figure so that the caller can keep either; the tax and grand total rows drop
// the name.
std::pair<QLabel*, QLabel*> summaryRow(QWidget* parent, QVBoxLayout* column, const QString& label,
                                       const QString& objectName, TextRole role,
                                       look::Tone tone = look::Tone::normal) {
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(label, parent);
    name->setTextFormat(Qt::PlainText);
    auto* value = new QLabel(parent);
    value->setObjectName(objectName);
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    look::setText(name, role, tone);
    // The figure reads first: a step heavier than its name.
    look::setText(value, role == TextRole::body ? TextRole::label : role, tone);
    row->addWidget(name, 1);
    row->addWidget(value);
    column->addLayout(row);
    return {name, value};
}

} // namespace

OrderSummaryRows addOrderSummaryRows(QWidget* parent, QVBoxLayout* column,
                                     const QString& firstLabel) {
    const PosTexts& texts = PosTexts::current();
    OrderSummaryRows rows;
    std::tie(rows.firstLabel, rows.subtotal) =
        summaryRow(parent, column, firstLabel, "summarySubtotal", TextRole::body);
    std::tie(std::ignore, rows.tax) =
        summaryRow(parent, column, texts.tax, "summaryTax", TextRole::body);
    std::tie(rows.discountLabel, rows.discount) = summaryRow(
        parent, column, texts.discount, "summaryDiscount", TextRole::body, look::Tone::error);
    column->addSpacing(8);
    auto* divider = new QFrame(parent);
    look::setComponent(divider, look::Component::divider);
    column->addWidget(divider);
    column->addSpacing(8);
    std::tie(std::ignore, rows.grandTotal) =
        summaryRow(parent, column, texts.grandTotal, "summaryGrandTotal", TextRole::heading);
    // Recolours the figure alone, after summaryRow has given both labels the same tone.
    look::setTone(rows.grandTotal, look::Tone::primary);
    return rows;
}

// Needs rows filled by addOrderSummaryRows, since a default OrderSummaryRows holds null pointers.
void showOrderSummary(const OrderSummaryRows& rows, const CartState& cart) {
    const SaleTotals totals = cart.totals();
    const auto amount = [&totals](double value) {
        return Formatters::amount(value, totals.places, Formatters::baseCurrencySymbol());
    };
    rows.subtotal->setText(amount(totals.subtotal));
    rows.tax->setText(amount(totals.totalTax));
    // At zero both labels of the row are hidden; the figure is still rewritten, so no old sum
    // stays in it.
    const bool discounted = totals.totalDiscount > 0;
    rows.discountLabel->setVisible(discounted);
    rows.discount->setVisible(discounted);
    rows.discount->setText(QStringLiteral("-") + amount(totals.totalDiscount));
    rows.grandTotal->setText(amount(totals.grandTotal));
}
