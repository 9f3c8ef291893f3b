/*
 * Turns a listed return into the content of a document card and leaves measuring and drawing to
 * document_card. paint() fetches the row and the party's name from the model by row number, not
 * through index roles, so the view must show the very model given to the constructor, and that
 * model must outlive the delegate.
 */
#include "features/returns/ui/widgets/return_card_delegate.h"

#include "core/utils/formatters.h"
#include "features/returns/data/return_texts.h"
#include "features/returns/ui/widgets/return_list_model.h"

ReturnCardDelegate::ReturnCardDelegate(const ReturnListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model) {}

document_card::Content ReturnCardDelegate::contentOf(const ReturnListRow& row,
                                                     const QString& party) {
    document_card::Content content{.icon = QStringLiteral("assignment-return"),
                                   .number = row.number,
                                   .status = statusLookOfWire<ReturnStatus>(row.status),
                                   .party = party,
                                   .date = Formatters::date(row.returnDate),
                                   .amount = Formatters::amount(row.total)};
    // Under the amount, at every width: the server did not accept it.
    if (row.refused) {
        // Only the box and the note turn red; the status keeps the look of its stored text.
        content.boxHue = Hue::red;
        content.amountNote = {ReturnTexts::current().notAcceptedMark, Hue::red,
                              QStringLiteral("error")};
    }
    return content;
}

QSize ReturnCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return document_card::sizeHint(gap);
}

void ReturnCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // The range is checked first because rowAt() needs an existing row.
    if (index.isValid() && index.row() < m_model.rowCount())
        document_card::paint(painter, option,
                             contentOf(m_model.rowAt(index.row()), m_model.partyName(index.row())));
}
