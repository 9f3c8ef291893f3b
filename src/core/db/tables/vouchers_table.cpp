/*
 * Describes two related tables, the vouchers and their debit and credit lines, each through its
 * own function and its own static Table object. A line names its voucher by voucher_id, and
 * neither function calls the other.
 */
#include "core/db/tables/vouchers_table.h"

const VouchersTable& Voucher::table() {
    using R = Voucher;
    using C = VouchersCompanion;
    // type, voucher_number and voucher_date have no default, so insert() takes them as parameters.
    // created_at does have one: the moment of recording is filled in, while the voucher's own date
    // must come from the caller.
    static const VouchersTable table(
        "vouchers", "Voucher", "VouchersCompanion",
        {
            col("id", &R::id, &C::id),
            col("server_id", &R::serverId, &C::serverId),
            col("voucher_number", &R::voucherNumber, &C::voucherNumber),
            col("type", &R::type, &C::type),
            col("status", &R::status, &C::status, withDefault("draft")),
            col("contact_id", &R::contactId, &C::contactId),
            col("description", &R::description, &C::description),
            col("total_amount", &R::totalAmount, &C::totalAmount, withDefault(0.0)),
            col("tax_amount", &R::taxAmount, &C::taxAmount, withDefault(0.0)),
            col("tax_config_id", &R::taxConfigId, &C::taxConfigId),
            col("voucher_date", &R::voucherDate, &C::voucherDate),
            col("hash", &R::hash, &C::hash),
            col("version", &R::version, &C::version, withDefault(1)),
            col("synced", &R::synced, &C::synced, withDefault(false)),
            col("created_at", &R::createdAt, &C::createdAt, defaultNow()),
        },
        &C::rowid);
    return table;
}

const VoucherItemsTable& VoucherItem::table() {
    using R = VoucherItem;
    using C = VoucherItemsCompanion;
    // With both amounts defaulting to 0.0, a debit line can set debit alone and leave credit
    // absent. This table has no synced, version or created_at column of its own; those are kept on
    // the voucher.
    static const VoucherItemsTable table(
        "voucher_items", "VoucherItem", "VoucherItemsCompanion",
        {
            col("id", &R::id, &C::id),
            col("voucher_id", &R::voucherId, &C::voucherId),
            col("account_id", &R::accountId, &C::accountId),
            col("account_name", &R::accountName, &C::accountName),
            col("debit", &R::debit, &C::debit, withDefault(0.0)),
            col("credit", &R::credit, &C::credit, withDefault(0.0)),
            col("description", &R::description, &C::description),
            col("tax_line_type", &R::taxLineType, &C::taxLineType),
            col("tax_config_id", &R::taxConfigId, &C::taxConfigId),
            col("cost_center_id", &R::costCenterId, &C::costCenterId),
        },
        &C::rowid);
    return table;
}
