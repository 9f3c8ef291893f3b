#pragma once

#include <QStyledItemDelegate>

enum class StockLevel;
struct ShellColors;

// The colour of a stock level: danger, warning or success.
QColor stockLevelColor(StockLevel level, const ShellColors& colors);

// The figures line of a product's card: its purchase price as an amount
// (1.25 stays 1.25) and its stock value as a whole figure.
QString stockCardFigures(double purchasePrice, double stockValue);

// Paints one card of the stock list from the roles of StockListModel. A
// product without variants: its name, its purchase price and stock value,
// and its quantity in a pill of its level's colour. A product with variants:
// the layers icon, its name, "Variants | Stock Quantity: n" and a chevron;
// expanded, one line per variant under it (name, code, stock value and
// quantity pill), "No variants", or a line of dots while they are read.
// The layout follows the view's direction; colours come from the theme.
class StockTileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit StockTileDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintProduct(QPainter* painter, const QStyleOptionViewItem& option, const QRect& card,
                      const QModelIndex& index) const;
    void paintVariantCard(QPainter* painter, const QStyleOptionViewItem& option, const QRect& card,
                          const QModelIndex& index) const;
};
