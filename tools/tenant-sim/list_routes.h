#pragma once

#include "api_support.h"

#include <optional>

class RecordStore;
class TenantStore;

// The list endpoints that the application pulls (GET only). Every list takes
// `limit` and `offset` (the page number, from 1) and `updated_since` (only the
// records changed after that time); none when the request is not a list.
// One record of a list's kind is answered at the list's path followed by "/"
// and its id ({"data": record}, or 404 when it is not held).
std::optional<ApiAnswer> answerList(const ApiRequest& request, RecordStore& records,
                                    TenantStore& tenant);

// Sends at most `records` a page, whatever a request asks for (0: no cap),
// as a server that caps its pages does; the page number then counts pages
// of that size.
void setListPageCap(int records);

// A time sent by a client in the form the store's change times take, so that
// the two compare as text; none when it is absent or not a date-time.
std::optional<QString> changeTimeOf(const std::optional<QString>& text);
