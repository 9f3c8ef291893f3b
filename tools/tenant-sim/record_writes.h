#pragma once

#include "record_store.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// What a write request asks: the kind, the action and the record it names.
struct WriteTarget {
    enum class Action {
        create,
        update,
        remove,
        stockAdjustment,
        stockCount,
        // A refund of the order named by "original_order_id".
        refund,
        // One employee's item of a payroll run paid ("/hr/payroll/pay/<item id>").
        payPayrollItem,
    };
    QString kind;
    Action action = Action::create;
    // The record named by the path or the body; none when it names none.
    std::optional<qint64> id;
    // The status that an action such as "approve" or "cancel" sets.
    QString status;
};

// Reads the target of a write from its method, its path under the API root
// ("/product/store", "/vouchers/57/approve", "/contacts/12" ...) and its body.
// None when the path names no kind of record.
std::optional<WriteTarget> resolveWrite(const QByteArray& method, const QString& path,
                                        const QJsonObject& body, const RecordStore& store);

// The answer to a write: its status and JSON body.
struct WriteAnswer {
    int status = 200;
    QJsonObject body;
    bool isSuccess() const { return status >= 200 && status < 300; }
};

// Applies a write to the store. A creation that carries a `local_id` already
// seen for its kind is not applied again; it is answered with the record made
// the first time. A take-back beyond what its sale has left is refused
// (takeBackRefusal).
WriteAnswer applyWrite(RecordStore& store, const WriteTarget& target, const QJsonObject& body);

// Posts an approved voucher's lines to its accounts' current balances, as
// the server does on an approval or a reversal: each line moves its account
// on the side of the account's nature, in whole units of the base currency.
void postVoucherToAccounts(RecordStore& store, const QJsonObject& voucher);

// Base units of the product in one `unitId`: the conversion from the
// product's own unit to that unit, else any conversion to it; 1 without one.
double unitFactor(const RecordStore& store, const std::optional<Record>& product,
                  const QJsonValue& unitId);
