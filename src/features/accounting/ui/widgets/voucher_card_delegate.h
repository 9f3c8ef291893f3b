#pragma once

#include "core/db/app_database.h"
#include "shared/widgets/document_card_painting.h"

#include <QStyledItemDelegate>

class VoucherListModel;

// The look of a voucher's type: its name, hue and icon for the four kinds the
// screens write, the code itself on slate with the receipt icon for any other.
StatusLook voucherTypeLook(const QString& type);

// Paints one voucher as a document card: its type's icon on the type's hue,
// the number with its status pill and type pill, the description, the date
// and the total.
class VoucherCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 10;

    explicit VoucherCardDelegate(const VoucherListModel& model, QObject* parent = nullptr);

    // What a voucher's card shows.
    static document_card::Content contentOf(const Voucher& voucher);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const VoucherListModel& m_model;
};
