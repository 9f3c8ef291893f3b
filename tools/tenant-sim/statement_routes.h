#pragma once

#include "api_support.h"

#include <optional>

class RecordStore;

// GET "/contacts/<id>/statement" (`from` and `to` as yyyy-MM-dd, both
// optional): the contact's approved and posted vouchers, one line each, by
// date, with what each did to the account (an invoice raises it, a payment
// lowers it) and the running balance. None when the request is not one.
std::optional<ApiAnswer> answerStatement(const ApiRequest& request, const RecordStore& records);
