#pragma once

#include "core/db/session.h"
#include "core/utils/ordered_json.h"

// A record a queued change names by its local id that never reaches the
// server: this device no longer holds it (the server deleted it and a
// deletion pull removed it here), or, with `refusedCreation`, the server
// refused its creation for good. Or, with `unaddressable`, a record or path
// segment no request path can carry (a server id "." or "..", which the
// address reads as a step to another path). A change naming one can never
// be sent.
struct GoneReference {
    QString table;
    QString localId;
    // The segment that cannot stand in the change's path.
    std::optional<QString> unaddressable = {};
    // The error stored with the record's creation, which failed for good
    // and is still listed among the failed changes.
    std::optional<QString> refusedCreation = {};
    // "The product <id> this change names was deleted on the server",
    // "The order <id> this change names was refused: " and the server's
    // reason, or "The path of this change cannot carry the id \"..\"".
    QString reason() const;
};

// A queued change as it is to be sent: its body and its endpoint with every
// local identifier replaced by the server's.
struct ResolvedChange {
    JsonValue payload;
    QString endpoint;
};

// Replaces the local identifiers of records created on this device (which the
// server cannot know) by the server identifiers stored after their creation
// reached it. The queue row itself keeps its text; every pass translates anew.
namespace payload_resolver {

// A local identifier: a text of exactly 36 characters containing "-".
bool looksLikeUuid(const JsonValue& value);
bool looksLikeUuid(const QString& text);

// The server_id of the row of `table` whose id is `localId`; none when the row
// is missing, has none, or the query fails (logged).
std::optional<QString> lookupServerId(Session& session, const TableInfo& table,
                                      const QString& localId);

// A conversion of the unit that has not reached the server yet, the first
// made; the unit named by its local id or by its server id. The unit's
// factor is in its conversions: a line in that unit waits for them (a sale
// in boxes would otherwise take one piece off the server's stock per box).
std::optional<QString> unsentConversionOf(Session& session, const QString& unit);

// The change ready to send, or none while a record it names has no server
// identifier yet (the change is then held back). A payload that is not a JSON
// object is sent as it is; the endpoint is translated all the same. When the
// record that stops the translation is not on this device at all, or its
// creation failed for good, `gone` (when given) names it: that change can
// never be sent.
std::optional<ResolvedChange> reResolve(Session& session, const QString& entityType,
                                        const QString& operation, const JsonValue& payload,
                                        const QString& endpoint,
                                        std::optional<GoneReference>* gone = nullptr);

} // namespace payload_resolver
