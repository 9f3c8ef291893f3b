#pragma once

#include "api_support.h"

#include <optional>

class RecordStore;

// GET "/contacts/<id>/statement" (`from` and `to` as yyyy-MM-dd, both
// optional): the contact's approved and posted vouchers, one line each, by
// date, with what each did to the account (an invoice raises it, a payment
// lowers it) and the running balance. None when the request is not one.
std::optional<ApiAnswer> answerStatement(const ApiRequest& request, const RecordStore& records);

// GET "/accounts/<id>/statement" (`from` and `to` as for contacts): the
// account's lines on approved, posted and reversed vouchers (a reversed
// voucher beside its reversal) by date, with the running
// balance (debits less credits), the totals and the account's texts.
std::optional<ApiAnswer> answerAccountStatement(const ApiRequest& request,
                                                const RecordStore& records);
