#pragma once

#include <QStyledItemDelegate>

class ReturnListModel;

// A return's card: a square in its status's tint with the return icon, the
// number and the status badge, the party's name when there is one, the
// return date, and the total at the end.
class ReturnCardDelegate : public QStyledItemDelegate {
public:
    ReturnCardDelegate(const ReturnListModel& model, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const ReturnListModel& m_model;
};
