/*
 * Collects one supplier payment as it is entered and turns it into the repository's input. The
 * amount stays a text and is parsed whenever it is asked for, so canSave() and payment() judge the
 * same value. Ask canSave() first: payment() itself fills gaps with empty ids and a zero amount.
 */
#include "features/purchasing/providers/supplier_payment_draft.h"

#include "core/utils/money.h"
#include "core/utils/number_parser.h"

SupplierPaymentDraft::SupplierPaymentDraft(QDateTime now, QObject* parent)
    : QObject(parent)
    , m_date(std::move(now)) {}

void SupplierPaymentDraft::setSupplier(const QString& id, const QString& name) {
    m_supplierId = id;
    m_supplierName = name;
    emit changed();
}

void SupplierPaymentDraft::clearSupplier() {
    m_supplierId.reset();
    m_supplierName.clear();
    emit changed();
}

void SupplierPaymentDraft::setAccount(const PaymentAccountChoice& account) {
    m_account = account;
    emit changed();
}

void SupplierPaymentDraft::setAmountText(const QString& text) {
    if (text == m_amountText)
        return;
    m_amountText = text;
    emit changed();
}

std::optional<double> SupplierPaymentDraft::amount() const {
    return parseUserNumber(m_amountText);
}

void SupplierPaymentDraft::setDay(QDate day) {
    // Local midnight replaces the time of day the draft was made with.
    m_date = QDateTime(day, QTime(0, 0));
    emit changed();
}

void SupplierPaymentDraft::setNarration(const QString& text) {
    // No signal is emitted; canSave() does not depend on the narration.
    m_narration = text;
}

void SupplierPaymentDraft::setApproveAtOnce(bool approve) {
    m_approve = approve;
    emit changed();
}

bool SupplierPaymentDraft::canSave() const {
    // An unreadable text counts as 0 and so fails the test for an amount above 0.
    const double typed = amount().value_or(0.0);
    return m_supplierId && m_account && typed > 0 && typed <= money::largestAmount;
}

NewSupplierPayment SupplierPaymentDraft::payment() const {
    return {.supplierId = m_supplierId.value_or(QString()),
            .amount = amount().value_or(0.0),
            .date = m_date,
            .description =
                m_narration.isEmpty() ? std::nullopt : std::optional<QString>(m_narration),
            .paymentAccountId = m_account ? m_account->id : QString(),
            .paymentAccountName = m_account ? m_account->name : QString(),
            .autoApprove = m_approve};
}
