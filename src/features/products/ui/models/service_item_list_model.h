#pragma once

#include "core/db/tables/products_table.h"
#include "core/utils/following_list_model.h"

// The service items of the list, fed each answer of its live query; rows
// follow it one by one (matched by id).
class ServiceItemListModel : public FollowingListModel<Product> {
    Q_OBJECT
public:
    enum Role { CodeRole = Qt::UserRole + 1, PriceRole, SyncedRole };

    // Repaints the prices when the base currency's symbol changes.
    explicit ServiceItemListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;

    void setItems(const QList<Product>& items);
    void setFailed(const QString& error);
    ListStatus status() const { return m_status; }
    QString error() const { return m_error; }
    const Product& itemAt(int row) const { return m_rows.at(row); }

signals:
    void statusChanged();

private:
    ListStatus m_status = ListStatus::loading;
    QString m_error;
};

#include <QStyledItemDelegate>

// One service item: a tinted tool icon, the name and code, the price with
// the base currency's symbol and the synced mark at the end.
class ServiceItemTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
