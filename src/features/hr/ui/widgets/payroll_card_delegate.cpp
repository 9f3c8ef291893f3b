/*
 * Turns a payroll run into the content of the shared document card, which does the measuring and
 * painting.
 */
#include "features/hr/ui/widgets/payroll_card_delegate.h"

#include "core/utils/formatters.h"
#include "features/hr/data/hr_status.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/providers/payroll_rules.h"
#include "features/hr/ui/widgets/hr_list_model.h"

document_card::Content PayrollCardDelegate::contentOf(const Payroll& run) {
    // A status the application does not know shows as its own text.
    const StatusLook status = statusLookOfWire<PayrollStatus>(run.status);
    // The reference takes the place of the party, and the date is left empty because the period is
    // already the title.
    return {.icon = QStringLiteral("payments"),
            .number = payroll_rules::periodText(int(run.month), int(run.year)),
            .status = status,
            .partyIcon = QStringLiteral("receipt"),
            .party = run.reference,
            .date = {},
            .amount = Formatters::amount(run.totalAmount),
            .titleInWords = true};
}

QSize PayrollCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return document_card::sizeHint(gap);
}

void PayrollCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Unchecked cast: the view must use an HrListModel of Payroll directly, without a proxy, and
    // pass a valid index.
    const auto* model = static_cast<const HrListModel<Payroll>*>(index.model());
    document_card::paint(painter, option, contentOf(model->rowAt(index.row())));
}
