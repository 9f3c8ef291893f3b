#pragma once

#include "api_support.h"

#include <optional>

class RecordStore;

// The reports the server computes from its store:
//   GET "/report/inventory" (`status`: ok, low or out)
//   GET "/report/sales-performance" (`from`, `to` as yyyy-MM-dd, `sort` desc or asc)
//   GET "/report/sold-goods" and "/report/purchased-goods" (`from`, `to`)
//   PATCH "/report/sold-goods/<line>/line" {"quantity"}: a line of a pending order
//   PATCH "/report/purchased-goods/<line>/line" {"quantity", "unit_price"}: a
//   line of a draft invoice, kept on the invoice's purchase order.
// A sold line's id is its order's id times 1000 plus its place (from 1), a
// purchased line's its invoice's id times 1000 plus its place. None when the
// request is not one of these.
std::optional<ApiAnswer> answerReport(const ApiRequest& request, RecordStore& records);
