/*
 * Turns a voucher into the content of a document card and leaves measuring and drawing to
 * document_card. Painting takes the voucher from the model's rowAt, as the model's data offers
 * only a display string. The model is held by reference and must outlive the delegate.
 */
#include "features/accounting/ui/widgets/voucher_card_delegate.h"

#include "core/utils/formatters.h"
#include "features/accounting/data/voucher_status.h"
#include "features/accounting/data/voucher_type.h"
#include "features/accounting/ui/widgets/voucher_list_model.h"

StatusLook voucherTypeLook(const QString& type) {
    const std::optional<VoucherType> known = statusFromWire<VoucherType>(type);
    return known ? statusLook(*known) : StatusLook{type, Hue::slate, QStringLiteral("receipt")};
}

VoucherCardDelegate::VoucherCardDelegate(const VoucherListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

document_card::Content VoucherCardDelegate::contentOf(const Voucher& voucher) {
    // One look feeds the icon, the type tag and the box hue, so the three agree for a type.
    const StatusLook type = voucherTypeLook(voucher.type);
    // The description stands where a document names its party; a voucher
    // without one leaves the line to its date.
    return {.icon = type.icon,
            .number = voucher.voucherNumber,
            .status = statusLookOfWire<VoucherStatus>(voucher.status),
            .partyIcon = QString(),
            .party = voucher.description.value_or(QString()),
            .date = Formatters::date(voucher.voucherDate),
            .amount = Formatters::amount(voucher.totalAmount),
            .tag = {type.label, type.hue, {}},
            .boxHue = type.hue};
}

QSize VoucherCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Neither the option nor the index counts, so a voucher without a description is given as much
    // height as one with it.
    return document_card::sizeHint(gap);
}

void VoucherCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // rowAt does no range check of its own, so an index past the loaded rows is stopped here and
    // paints nothing.
    if (index.isValid() && index.row() < m_model.rowCount())
        document_card::paint(painter, option, contentOf(m_model.rowAt(index.row())));
}
