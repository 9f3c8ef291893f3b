#include "features/pos/ui/widgets/order_summary_rows.h"

#include "core/utils/formatters.h"
#include "features/pos/ui/pos_texts.h"
#include "shared/theme/shell_colors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

std::pair<QLabel*, QLabel*> summaryRow(QWidget* parent, QVBoxLayout* column, const QString& label,
                                       const QString& objectName, const QString& style) {
    auto* row = new QHBoxLayout;
    auto* name = new QLabel(label, parent);
    name->setTextFormat(Qt::PlainText);
    auto* value = new QLabel(parent);
    value->setObjectName(objectName);
    value->setTextFormat(Qt::PlainText);
    value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    name->setStyleSheet(style);
    value->setStyleSheet(style + QStringLiteral("font-weight:600;"));
    row->addWidget(name, 1);
    row->addWidget(value);
    column->addLayout(row);
    return {name, value};
}

} // namespace

OrderSummaryRows addOrderSummaryRows(QWidget* parent, QVBoxLayout* column,
                                     const QString& firstLabel) {
    const PosTexts& texts = PosTexts::current();
    const ShellColors& colors = ShellColors::current();
    OrderSummaryRows rows;
    const QString body = QStringLiteral("font-size:11pt;");
    std::tie(rows.firstLabel, rows.subtotal) =
        summaryRow(parent, column, firstLabel, "summarySubtotal", body);
    std::tie(std::ignore, rows.tax) = summaryRow(parent, column, texts.tax, "summaryTax", body);
    std::tie(rows.discountLabel, rows.discount) =
        summaryRow(parent, column, texts.discount, "summaryDiscount",
                   body + QStringLiteral("color:%1;").arg(colors.error.name()));
    column->addSpacing(8);
    auto* divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color:%1;").arg(colors.border.name()));
    column->addWidget(divider);
    column->addSpacing(8);
    const QString title = QStringLiteral("font-size:14pt;font-weight:700;");
    std::tie(std::ignore, rows.grandTotal) =
        summaryRow(parent, column, texts.grandTotal, "summaryGrandTotal", title);
    rows.grandTotal->setStyleSheet(title + QStringLiteral("color:%1;").arg(colors.primary.name()));
    return rows;
}

void showOrderSummary(const OrderSummaryRows& rows, const CartState& cart) {
    rows.subtotal->setText(Formatters::amount(cart.subtotal(), 2, Formatters::baseCurrencySymbol));
    rows.tax->setText(Formatters::amount(cart.totalTax(), 2, Formatters::baseCurrencySymbol));
    const bool discounted = cart.totalDiscount() > 0;
    rows.discountLabel->setVisible(discounted);
    rows.discount->setVisible(discounted);
    rows.discount->setText(
        QStringLiteral("-") +
        Formatters::amount(cart.totalDiscount(), 2, Formatters::baseCurrencySymbol));
    rows.grandTotal->setText(
        Formatters::amount(cart.grandTotal(), 2, Formatters::baseCurrencySymbol));
}
