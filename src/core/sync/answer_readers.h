#pragma once

#include "core/sync/pull_support.h"

#include "core/db/app_database.h"

#include <QCoroTask>

#include <functional>
#include <initializer_list>

// Readers of the answers of the pulls that tolerate servers without the
// endpoint or with strictly typed fields (unit conversions, subscription
// types, customer subscriptions and their invoices).

// The decoded body of an answer that came as text, or the body itself.
// A text that begins with "<" (a web page) sets `isHtml` and gives nothing;
// a text that is no JSON gives nothing.
std::optional<JsonValue> decodedTextBody(const JsonValue& body, bool& isHtml);

// The list under the first of `keys` present in the body (any other value
// there throws); an empty list when none is present.
JsonArray listUnder(const JsonValue& body, std::initializer_list<QString> keys);

// listUnder as the reading of a paged pull (non-objects kept: the writers
// refuse them).
PayloadReaders::ListReading strictList(const JsonValue& body, std::initializer_list<QString> keys);

// item[key] as a number; `missing` when absent. Any other value throws.
double requiredNumber(const JsonValue& item, const QString& key, double missing);
// item[key] as a whole number; nothing when absent. Any other value throws.
std::optional<qint64> requiredInteger(const JsonValue& item, const QString& key);

// Runs `work` in one transaction that commits what it wrote before an error,
// then rethrows that error: for pulls whose items are written one by one and
// keep the items written before a failing one.
QCoro::Task<void> commitUntilFailure(AppDatabase& db, std::function<void(Session&)> work);
