#pragma once

#include "core/db/tables/orders_table.h"
#include "core/db/tables/purchase_orders_table.h"
#include "shared/widgets/status_pill.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

// One document of a contact (a sales or a purchase order) as a card: a title
// over a date line at the start, the amount over a status pill at the end.
struct DocumentCardRow {
    QString id;
    QString title;
    QString subtitle;
    QString amount;
    StatusLook status;

    bool operator==(const DocumentCardRow&) const = default;

    // "Order #" and the sale's number (document_numbers), the creation
    // time, the grouped amount and the order's status pill.
    static DocumentCardRow ofOrder(const Order& order);
    // The number, the order's local date as yyyy-MM-dd, the total with two
    // decimals and no grouping, and the status upper-cased in its colour.
    static DocumentCardRow ofPurchaseOrder(const PurchaseOrder& order);
};

// The cards of a list view; the row is under RowRole.
class DocumentCardModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { RowRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<DocumentCardRow> rows);
    const QList<DocumentCardRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<DocumentCardRow> m_rows;
};

// Draws a DocumentCardRow as a rounded card; right-to-left layouts are mirrored.
// A tappable list shows the hover fill and a pointing cursor.
class DocumentCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    DocumentCardDelegate(bool tappable, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_tappable;
};
