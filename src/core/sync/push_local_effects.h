#pragma once

#include "core/db/session.h"
#include "core/utils/ordered_json.h"

#include <QDateTime>

// What an accepted change, or a version conflict, writes into the local
// tables. Each function writes only the columns it names; a missing local row
// is updated nowhere. They run on the database worker and throw database
// errors; the push pass decides which of them it catches.
namespace push_effects {

// Sets `synced` on the record (and, for a purchase order, on its lines).
void markEntitySynced(Session& session, const QString& entityType, const QString& localId);

// The server's identifier in an answer body or batch result, as text.
std::optional<QString> serverIdIn(const JsonValue& body);
// Why a server id an answer names cannot be the record's: another row of the
// type's table holds it already (a server that answered a second creation
// with the first one's answer). Storing it would leave two documents on one
// server id and the second on no server. None when it may be stored. The one
// rule of every writer that stores an answered server id: the push, and the
// documents sent directly, which hand such an answer's change to the push.
std::optional<QString> serverIdRefusal(Session& session, const QString& entityType,
                                       const QString& localId, const QString& serverId);
// Stores it as the record's server_id, for the types that keep one; the
// caller has asked serverIdRefusal first.
void updateLocalServerId(Session& session, const QString& entityType, const QString& localId,
                         const QString& serverId);

// The number the server gave a document it created, read under the keys a
// pull reads it from: in the created record (the object under `data` or
// under the entity type) or in the body itself. It takes the place of the
// number given here, for the kinds that number their documents (vouchers,
// purchase orders, returns); a reversal that names a voucher by its old
// number names it by the new one.
void storeServerNumber(Session& session, const QString& entityType, const QString& localId,
                       const JsonValue& body);

// An accepted reversal of the voucher `sourceId`: the answer's `data.id` is
// the server id of its reversal voucher, the one without a server id that is
// described "Reversal of " and the source's number. Marks that voucher synced
// and stores the number the server gave it.
void storeReversalServerId(Session& session, const QString& sourceId, const JsonValue& body);
// serverIdRefusal of the server id an accepted reversal of `sourceId` gives
// its reversal voucher.
std::optional<QString> reversalServerIdRefusal(Session& session, const QString& sourceId,
                                               const JsonValue& body);
// Whether an accepted change is a voucher's reversal.
bool isVoucherReversal(const QString& entityType, const QString& endpoint);

// How a change came to fail for good: the server read it and answered no
// (400, 422, a 403 that is not about a document's state, an answer naming a
// server id another record here holds, or a change of a document the server
// refused), or it is not known whether the server holds it (a 500, no
// answer, its tries used up, never sendable).
enum class GivenUp { refused, unsettled };

// The one path of every change that has failed for good (`queueId`, its
// status and tries written already). A refusal of the creation of a sale,
// a refund or a return marks the document with the stored error (its
// `refusal`, once, on a document without a server id); a sale refused puts
// back the units its lines took, unless it was cancelled. Anything else
// leaves the document as it stands: counted, its stock out, its change
// listed with its reason until a retry. Whatever the cause, the update that
// took a role off an account for an account never sent puts the role back
// on it. A failure to put the stock back is logged and changes nothing.
void settleGivenUp(Session& session, qint64 queueId, GivenUp why);
// A retry of the creation of `entityId`, or a pull that found the server
// holding it: its refusal mark goes, and a sale takes out again what its
// refusal put back.
void takeBackRefusal(Session& session, const QString& entityType, const QString& entityId);
// Whether the row `id` of `table` (its SQL name) carries a refusal.
bool carriesRefusal(Session& session, const QString& table, const QString& id);

// The version of a 409 body: `server_version`, else `version`, when an integer.
std::optional<qint64> conflictVersionIn(const JsonValue& body);
void updateLocalVersion(Session& session, const QString& entityType, const QString& localId,
                        qint64 version);

// The quantity a stock adjustment's answer reports: `new_quantity`, else
// `quantity`, else `product.quantity`, when a number.
std::optional<double> correctedQuantityIn(const JsonValue& body);
void applyStockCorrection(Session& session, const QString& productId, double quantity,
                          const QDateTime& now);

} // namespace push_effects
