#pragma once

#include <QStyledItemDelegate>

class PoListModel;

// Paints one purchase order as a card: the status's box and icon, the
// number with its badge, the supplier, the date and the total.
class PoCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 10;

    explicit PoCardDelegate(const PoListModel& model, QObject* parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const PoListModel& m_model;
};
