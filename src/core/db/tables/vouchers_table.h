/*
 * Holds the read and write shapes of a voucher and of its lines. Code that stores a voucher builds
 * one VouchersCompanion and a VoucherItemsCompanion per line, giving the lines the voucher's id as
 * voucherId. Fields left absent in a companion are distinct from fields set to NULL, so optional
 * columns can be cleared as well as left alone.
 */
#pragma once

#include "core/db/table.h"

struct Voucher;
struct VouchersCompanion;
using VouchersTable = Table<Voucher, VouchersCompanion>;

// An accounting voucher (receipt, payment, journal ...).
struct Voucher : RowBase<Voucher> {
    QString id;
    std::optional<QString> serverId;
    QString voucherNumber;
    QString type;
    // Empty in a row object built by hand; the "draft" default is applied to the column when an
    // insert leaves it absent.
    QString status;
    std::optional<QString> contactId;
    std::optional<QString> description;
    double totalAmount = 0.0;
    double taxAmount = 0.0;
    std::optional<QString> taxConfigId;
    QDateTime voucherDate;
    std::optional<QString> hash;
    qint64 version = 1;
    bool synced = false;
    QDateTime createdAt;

    static const VouchersTable& table();
};

// Nullable columns have the same Value type as the others here, so the type does not stop a caller
// from setting NULL on a required column; the optional fields of Voucher show which ones may hold
// it.
struct VouchersCompanion {
    Value<QString> id{};
    Value<QString> serverId{};
    Value<QString> voucherNumber{};
    Value<QString> type{};
    Value<QString> status{};
    Value<QString> contactId{};
    Value<QString> description{};
    Value<double> totalAmount{};
    Value<double> taxAmount{};
    Value<QString> taxConfigId{};
    Value<QDateTime> voucherDate{};
    Value<QString> hash{};
    Value<qint64> version{};
    Value<bool> synced{};
    Value<QDateTime> createdAt{};
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static VouchersCompanion insert(QString id, QString voucherNumber, QString type,
                                    QDateTime voucherDate) {
        // status, the amounts and the sync fields stay absent here, so an insert without further
        // changes gives a draft with amounts of 0.0.
        VouchersCompanion c;
        c.id = std::move(id);
        c.voucherNumber = std::move(voucherNumber);
        c.type = std::move(type);
        c.voucherDate = std::move(voucherDate);
        return c;
    }
};

struct VoucherItem;
struct VoucherItemsCompanion;
using VoucherItemsTable = Table<VoucherItem, VoucherItemsCompanion>;

// One debit or credit line of a voucher.
struct VoucherItem : RowBase<VoucherItem> {
    QString id;
    QString voucherId;
    QString accountId;
    // Kept on the line beside accountId, so a line can be shown without looking the account up.
    QString accountName;
    double debit = 0.0;
    double credit = 0.0;
    std::optional<QString> description;
    std::optional<QString> taxLineType;
    std::optional<QString> taxConfigId;
    std::optional<QString> costCenterId;

    static const VoucherItemsTable& table();
};

struct VoucherItemsCompanion {
    Value<QString> id{};
    Value<QString> voucherId{};
    Value<QString> accountId{};
    Value<QString> accountName{};
    Value<double> debit{};
    Value<double> credit{};
    Value<QString> description{};
    Value<QString> taxLineType{};
    Value<QString> taxConfigId{};
    Value<QString> costCenterId{};
    // SQLite's row number, separate from the text id and absent unless a caller sets it.
    Value<qint64> rowid{};

    // The required columns; set the others on the result.
    static VoucherItemsCompanion insert(QString id, QString voucherId, QString accountId,
                                        QString accountName) {
        // debit and credit are not parameters: the caller sets the side that applies, and the
        // other falls to its column default.
        VoucherItemsCompanion c;
        c.id = std::move(id);
        c.voucherId = std::move(voucherId);
        c.accountId = std::move(accountId);
        c.accountName = std::move(accountName);
        return c;
    }
};
