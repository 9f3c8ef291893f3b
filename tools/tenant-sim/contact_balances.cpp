/*
 * Works out what stands between the business and each contact from the vouchers in the record
 * store. A voucher is first judged by its lines on receivable and payable accounts, and by its
 * type when no line posts there; the result is an effect and an amount, which change() turns into
 * a signed number. Balances are sums of those numbers over the counted vouchers, written back to
 * the contact when they differ from what it holds.
 */
#include "contact_balances.h"

#include <QHash>
#include <QJsonArray>
#include <QStringList>

#include <cmath>
#include <optional>

namespace {

// The effect of a voucher type on the contact's account.
QString effectOf(const QString& type) {
    static const QStringList invoices{"POS_RV", "PURCHASE_PV", "DN", "SALE", "PURCHASE"};
    static const QStringList payments{"RV", "PV", "CN"};
    const QString upper = type.toUpper();
    if (invoices.contains(upper))
        return QStringLiteral("invoice");
    if (payments.contains(upper))
        return QStringLiteral("payment");
    // A type in neither list, such as "JV", moves nothing when a voucher is judged by type alone.
    return QString();
}

bool isPartyAccount(const QJsonObject& account) {
    static const QStringList roles{"accounts_receivable", "accounts_payable"};
    static const QStringList subTypes{"asset_receivable", "liability_payable"};
    return roles.contains(account.value("default_for").toString()) ||
           subTypes.contains(account.value("sub_type").toString());
}

qint64 linkedId(const QJsonValue& value) {
    // Ids may be stored as text or as numbers: "12" and 12 both give 12, while a missing or null
    // value gives -1.
    return value.isString() ? value.toString().toLongLong() : value.toInteger(-1);
}

// What a voucher moved on the accounts of what parties owe and are owed:
// a debit on a receivable or a credit on a payable raises what stands
// between the business and the contact. None when no line posts there (a
// voucher told by its amount alone).
std::optional<double> partyMovement(const QJsonObject& voucher, const RecordStore& records) {
    // Stays empty until a line posts to a party account, which keeps "no such line" apart from
    // lines that cancel out to 0.
    std::optional<double> movement;
    for (const auto& value : voucher.value("voucher_items").toArray()) {
        const QJsonObject line = value.toObject();
        const auto account =
            records.find(QStringLiteral("account"), linkedId(line.value("account_id")));
        if (!account || !isPartyAccount(account->data))
            continue;
        // The sign follows the account's nature: a debit of 1850 on a receivable gives +1850, a
        // debit of 1700 on a payable gives -1700.
        const double side = account->data.value("nature").toString() == QLatin1String("credit")
                                ? line.value("credit").toDouble() - line.value("debit").toDouble()
                                : line.value("debit").toDouble() - line.value("credit").toDouble();
        movement = movement.value_or(0.0) + side;
    }
    return movement;
}

double amountOf(const QJsonObject& voucher) {
    double debits = 0;
    for (const auto& line : voucher.value("voucher_items").toArray())
        debits += line.toObject().value("debit").toDouble();
    return debits > 0 ? debits : voucher.value("amount").toDouble();
}

double balanceCents(double amount) {
    return std::round(amount * 100.0) / 100.0;
}

void storeBalance(RecordStore& records, const Record& contact, double balance) {
    const QJsonValue stored = contact.data.value("balance");
    // The new balance must arrive rounded to the cent, as it is compared exactly. An equal one is
    // not written, so the contact is not stamped changed.
    if (stored.isDouble() && balanceCents(stored.toDouble()) == balance)
        return;
    records.update(QStringLiteral("contact"), contact.id, {{"balance", balance}});
}

} // namespace

double ContactMovement::change() const {
    if (effect == QLatin1String("invoice"))
        return amount;
    if (effect == QLatin1String("payment"))
        return -amount;
    return 0;
}

bool countsForContact(const QJsonObject& voucher) {
    static const QStringList counted{"approved", "posted", "reversed"};
    return counted.contains(voucher.value("status").toString());
}

qint64 contactOfVoucher(const QJsonObject& voucher) {
    return linkedId(voucher.value("contact_id"));
}

ContactMovement contactMovement(const QJsonObject& voucher, const RecordStore& records) {
    const std::optional<double> moved = partyMovement(voucher, records);
    const QString effect =
        !moved ? effectOf(voucher.value("type").toString())
               : (*moved > 0 ? QStringLiteral("invoice")
                             : (*moved < 0 ? QStringLiteral("payment") : QString()));
    return {effect, balanceCents(moved ? std::abs(*moved) : amountOf(voucher))};
}

double contactBalance(const RecordStore& records, qint64 contactId) {
    double balance = 0;
    for (const Record& voucher : records.all(QStringLiteral("voucher")))
        if (contactOfVoucher(voucher.data) == contactId && countsForContact(voucher.data))
            balance += contactMovement(voucher.data, records).change();
    return balanceCents(balance);
}

void settleContactBalance(RecordStore& records, qint64 contactId) {
    if (const auto contact = records.find(QStringLiteral("contact"), contactId))
        storeBalance(records, *contact, contactBalance(records, contactId));
}

void settleContactBalances(RecordStore& records) {
    // One pass over the vouchers gathers the sums of all contacts, where calling contactBalance
    // for each would walk the vouchers again every time.
    QHash<qint64, double> balances;
    for (const Record& voucher : records.all(QStringLiteral("voucher")))
        if (countsForContact(voucher.data))
            balances[contactOfVoucher(voucher.data)] +=
                contactMovement(voucher.data, records).change();
    // A contact without a counted voucher has no entry, so value() gives 0 and that replaces
    // whatever balance it held.
    for (const Record& contact : records.all(QStringLiteral("contact")))
        storeBalance(records, contact, balanceCents(balances.value(contact.id)));
}
