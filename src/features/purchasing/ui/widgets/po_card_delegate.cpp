/*
 * Turns one row of a PoListModel into the content of a shared document card and leaves measuring
 * and drawing to document_card. The model is held by reference and read by row number at paint
 * time, so it must outlive the delegate.
 */
#include "features/purchasing/ui/widgets/po_card_delegate.h"

#include "core/data/document_numbers.h"
#include "core/utils/formatters.h"
#include "features/purchasing/ui/widgets/po_list_model.h"
#include "shared/widgets/document_card_painting.h"

PoCardDelegate::PoCardDelegate(const PoListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

document_card::Content PoCardDelegate::contentOf(const PurchaseOrderListRow& row) {
    const PurchaseOrder& order = row.order;
    // The supplier, by name once known, else by its id.
    return {.icon = QStringLiteral("receipt"),
            .number = document_numbers::purchaseOrder(order),
            .status = statusLookOfWire<PurchaseOrderStatus>(order.status),
            .party = row.supplierName.value_or(order.supplierId),
            .date = Formatters::date(order.date),
            .amount = Formatters::amount(order.totalAmount)};
}

QSize PoCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return document_card::sizeHint(gap);
}

void PoCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    // An invalid index, or one past the model's present row count, paints nothing; rowAt is asked
    // only for rows the model still has.
    if (index.isValid() && index.row() < m_model.rowCount())
        document_card::paint(painter, option, contentOf(m_model.rowAt(index.row())));
}
