#pragma once

#include "record_store.h"

#include <QJsonObject>
#include <QString>

// What one voucher does to what stands between the business and its contact,
// as the contact's statement counts it.
struct ContactMovement {
    // "invoice" raises what stands between them, "payment" lowers it; ""
    // moves nothing.
    QString effect;
    // To the cent, never negative.
    double amount = 0;

    // The amount with the sign of its effect.
    double change() const;
};

// Whether a voucher stands in its contact's statement and balance: approved,
// posted, or reversed (its reversal, approved, then takes it back out).
bool countsForContact(const QJsonObject& voucher);

// The contact a voucher names: its id, or -1 without one.
qint64 contactOfVoucher(const QJsonObject& voucher);

// A voucher's movement by what it moved on the accounts of what parties owe
// and are owed where its lines post there (a sale on credit and the receipt
// settling it are both receipts), by its type otherwise.
ContactMovement contactMovement(const QJsonObject& voucher, const RecordStore& records);

// The contact's balance: the movements of its counted vouchers, the closing
// balance of its whole statement.
double contactBalance(const RecordStore& records, qint64 contactId);

// Stores on the contact the balance its vouchers give; a contact whose
// balance moves is stamped changed, so that the next pull brings it.
void settleContactBalance(RecordStore& records, qint64 contactId);
// The same for every contact.
void settleContactBalances(RecordStore& records);
