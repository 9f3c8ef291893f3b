#pragma once

#include "api_support.h"

#include <optional>

class RecordStore;

// "/sync/last-change" (the change feed, with ETag and 304), "/sync/deletions",
// "/sync/batch" and "/sync/log"; none when the request is none of them.
std::optional<ApiAnswer> answerSync(const ApiRequest& request, RecordStore& records);

// The write endpoints of queued and direct changes (POST, PUT, PATCH and
// DELETE under the record paths). A repeated Idempotency-Key is answered with
// the first answer and not applied again. None when the path names no record.
std::optional<ApiAnswer> answerWrite(const ApiRequest& request, RecordStore& records);
