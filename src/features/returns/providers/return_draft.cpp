/*
 * Keeps one return while it is being entered and writes it to the repository. open() resets the
 * fields for the first form and, on a sales return, takes the party and refund method of the sale
 * already loaded in the line holder. The lines stay in that holder, so the total, canSave() and
 * the sale's id are read from it at each call. submit() runs store() as a task and ends with
 * submitted(). Each open() needs its close(), because the count of forms decides when the draft is
 * reset.
 */
#include "features/returns/providers/return_draft.h"

#include "core/utils/bound_task.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/line_tax.h"
#include "core/utils/number_parser.h"
#include "features/orders/data/sale_take_back.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/returns/providers/return_lines.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// A sales return is refunded in cash until another method is chosen.
const QString firstRefundMethod = QStringLiteral("cash");

std::optional<QString> typedOrNone(const QString& typed) {
    return typed.isEmpty() ? std::nullopt : std::optional(typed);
}

} // namespace

ReturnDraft::ReturnDraft(ReturnKind kind, ReturnRepository& repository, ReturnItemsNotifier& lines,
                         const Clock& clock, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_repository(repository)
    , m_lines(lines)
    , m_clock(clock)
    , m_returnDate(clock.now())
    , m_refundMethod(firstRefundMethod) {}

// The lines, the form count and a running save are left as they are. Forgetting m_unapproved means
// that the next Approve Return stores a new return instead of approving the old one.
void ReturnDraft::startAfresh() {
    m_partyId.reset();
    m_partyName.reset();
    m_returnDate = m_clock.now();
    m_refundMethod = firstRefundMethod;
    m_reason.reset();
    m_notes.reset();
    m_unapproved.reset();
    emit changed();
}

void ReturnDraft::open() {
    // The count is tested before it is raised, so a second form opened beside the first skips the
    // reset.
    if (m_forms++ == 0) {
        startAfresh();
        if (m_kind == ReturnKind::purchase)
            m_lines.clear();
        else if (const std::optional<SaleForReturn>& sale = m_lines.loadedSale())
            takeSaleHeader(*sale);
    }
    m_lines.hold();
}

void ReturnDraft::loadSale(const SaleForReturn& sale) {
    m_lines.loadSale(sale);
    takeSaleHeader(sale);
}

std::optional<QString> ReturnDraft::saleId() const {
    const std::optional<SaleForReturn>& sale = m_lines.loadedSale();
    if (m_kind != ReturnKind::sales || !sale || sale->orderId.isEmpty())
        return std::nullopt;
    return sale->orderId;
}

ReturnDraft::SaleLineOffer ReturnDraft::saleLineFor(const QString& productId,
                                                    const QString& productName) const {
    const std::optional<SaleForReturn>& sale = m_lines.loadedSale();
    // Neither a line nor a refusal comes back without a sale, so callers ask saleId() first. A set
    // id also proves that `sale` may be dereferenced below.
    if (!saleId())
        return {};
    if (auto line = saleLineOf(*sale, productId, m_lines.items(), Formatters::basePlaces())) {
        // One piece is offered, or what is left when that is less: `most` 0.5 gives 0.5, while 3
        // or no limit gives 1.
        line->quantity = std::min(1.0, line->most.value_or(1.0));
        line->tax = saleTakeBackTax(line->unitTax.value_or(0.0), line->takenBefore, line->quantity,
                                    Formatters::basePlaces());
        return {.line = line, .refusal = {}};
    }
    // No line was found, so the refusal needs its reason: a sale line of the product with a
    // quantity above zero means it was sold but nothing is left to take back.
    const bool sold = std::any_of(sale->soldLines.cbegin(), sale->soldLines.cend(),
                                  [&productId](const OrderItem& item) {
                                      return item.productId == productId && item.quantity > 0;
                                  });
    return {.line = std::nullopt,
            .refusal =
                saleTakeBack::refusalText({.productName = productName, .left = 0.0, .sold = sold})};
}

void ReturnDraft::addSaleLine(ReturnItemInput line, double quantity) {
    // The limit is applied again to the quantity asked for: 5 with `most` 3 becomes 3, and without
    // a limit stays 5.
    line.quantity = std::min(quantity, line.most.value_or(quantity));
    // The offer's tax was for the offered quantity, so it is worked out anew; a missing unit tax
    // counts as zero.
    line.tax = saleTakeBackTax(line.unitTax.value_or(0.0), line.takenBefore, line.quantity,
                               Formatters::basePlaces());
    m_lines.addItem(line);
}

void ReturnDraft::takeSaleHeader(const SaleForReturn& sale) {
    // A sale without a customer leaves the party chosen before in place, while the refund method
    // is always replaced.
    if (sale.customerId)
        m_partyId = sale.customerId;
    if (sale.customerName)
        m_partyName = sale.customerName;
    m_refundMethod = sale.refundMethod;
    emit changed();
}

void ReturnDraft::close() {
    if (m_forms > 0)
        --m_forms;
    // The last form closed empties the lines; the next opening starts afresh.
    m_lines.release();
}

double ReturnDraft::total() const {
    return returnTotalOf(m_lines.items());
}

bool ReturnDraft::canSave() const {
    return !m_saving && !m_lines.items().isEmpty();
}

void ReturnDraft::setParty(const QString& id, const QString& name) {
    m_partyId = id;
    m_partyName = name;
    emit changed();
}

void ReturnDraft::setReturnDate(const QDateTime& date) {
    m_returnDate = date;
    emit changed();
}

void ReturnDraft::setRefundMethod(const QString& method) {
    m_refundMethod = method;
    emit changed();
}

void ReturnDraft::setReason(const QString& typed) {
    m_reason = typedOrNone(typed);
}

void ReturnDraft::setNotes(const QString& typed) {
    m_notes = typedOrNone(typed);
}

QCoro::Task<void> ReturnDraft::store(bool approve) {
    // The feature that holds the draft may go while a write is out.
    const QPointer<ReturnDraft> self(this);
    // A return stored by an earlier press whose approval failed is approved,
    // not stored again.
    if (!approve || !m_unapproved) {
        const bool sales = m_kind == ReturnKind::sales;
        auto creating =
            sales ? m_repository.createSalesReturn(m_partyId, m_lines.items(), m_notes, m_reason,
                                                   m_refundMethod, m_returnDate, saleId())
                  : m_repository.createPurchaseReturn(m_partyId, m_lines.items(), m_notes, m_reason,
                                                      m_returnDate);
        const QString id = co_await std::move(creating);
        // `approve` is the task's own copy, but m_unapproved belongs to the draft, so it is
        // touched only after the check that the draft is still there.
        if (!approve || !self)
            co_return;
        // Noted before the approval starts: when that throws, the reset at the end is skipped and
        // the id is there for the next press.
        m_unapproved = id;
    }
    auto approving = m_kind == ReturnKind::sales
                         ? m_repository.approveSalesReturn(*m_unapproved)
                         : m_repository.approvePurchaseReturn(*m_unapproved);
    co_await std::move(approving);
    if (self)
        m_unapproved.reset();
}

void ReturnDraft::submit(bool approve) {
    if (m_saving)
        return;
    m_saving = true;
    emit changed();
    bindTask(this, runAction(store(approve)), [this, approve](const ActionOutcome& outcome) {
        // The flag falls before the signals, so listeners find canSave() up to date; submitted()
        // comes last, as the form may leave its page on it.
        m_saving = false;
        emit changed();
        emit submitted(approve, outcome);
    });
}

double ReturnDraft::startingPrice(ReturnKind kind, const Product& product) {
    return kind == ReturnKind::sales ? product.sellingPrice : product.purchasePrice;
}

ReturnItemInput ReturnDraft::lineOf(ReturnKind kind, const Product& product, double quantity,
                                    double price) {
    return {.productId = product.id,
            .productName = product.name,
            .quantity = quantity,
            .unitPrice = price,
            .purchasePrice = product.purchasePrice,
            .tax = kind == ReturnKind::sales ? money::lineTax(quantity, price, product.tax) : 0.0};
}

std::optional<double> ReturnDraft::positiveNumber(const QString& typed) {
    const std::optional<double> value = parseUserNumber(typed);
    if (!value || !std::isfinite(*value) || *value <= 0)
        return std::nullopt;
    return value;
}
