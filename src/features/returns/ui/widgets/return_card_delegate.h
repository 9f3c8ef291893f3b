#pragma once

#include "shared/widgets/document_card_painting.h"

#include <QStyledItemDelegate>

class ReturnListModel;
struct ListedReturn;
using ReturnListRow = ListedReturn;

// Paints one return as a document card: the return icon on its status's hue,
// the number with its status pill, the party's name when there is one, the
// return date and the total; a return the server did not accept has its box
// in red and "Not accepted" under its total.
class ReturnCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 10;

    ReturnCardDelegate(const ReturnListModel& model, QObject* parent);

    // What a return's card shows; `party` is empty while unknown or gone.
    static document_card::Content contentOf(const ReturnListRow& row, const QString& party);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const ReturnListModel& m_model;
};
