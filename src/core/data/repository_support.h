#pragma once

#include "core/data/refusals.h"
#include "core/db/session.h"
#include "core/utils/ordered_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

// What every repository of a synced table shares: queued writes, the JSON
// values of their payloads, references by server id, and the not-found error.
//
// A queued write stores the local row (not synced) and queues its change for
// the tenant server in one transaction, so neither happens without the other:
//
//     const ChangeRoute createRoute{.operation = QStringLiteral("create"),
//                                   .endpoint = QStringLiteral("/product/store"),
//                                   .method = QStringLiteral("POST")};
//
//     return m_db.transaction([id, product](Session& s) {
//         s.insert(Product::table(), newRow(id, product));
//         const auto categoryId =
//             serverIdOrLocal(s, QStringLiteral("categories"), product.categoryId);
//         const JsonObject payload{{"local_id", id},
//                                  {"name", product.name},
//                                  {"category_id", jsonOrNull(categoryId)},
//                                  {"expiry_date", jsonLocalDate(product.expiryDate)}};
//         queueChange(s, QStringLiteral("product"), id, createRoute, payload);
//         return id;
//     });
//
// An update or delete that matches no row throws NotFoundError from inside
// the transaction, which rolls back and queues nothing.
//
// A record that is also sent to the server directly (a document) is queued
// the same way, in the transaction that stores it, under the key its direct
// request will carry; once committed the request goes out through
// sendQueuedChange (core/data/direct_send.h), whose confirmed answer
// completes the row. A program stopped in between leaves the row to the
// push, which sends it under the same key, so the server applies it once.

// A write named a record that the local database does not hold.
class NotFoundError : public std::runtime_error {
public:
    explicit NotFoundError(const QString& what)
        : std::runtime_error(what.toStdString()) {}
};

// The kinds of record a document may name that can disappear from this
// device (the server deleted them and a deletion pull removed them here).
enum class NamedRecord { product, supplier, employee, customer, contact, account };

// The refusals of a document naming a record that is gone, in both
// languages; %1 names the record.
struct GoneRecordTexts {
    QString product;
    QString supplier;
    QString employee;
    QString customer;
    QString contact;
    QString account;

    static const GoneRecordTexts& english();
    static const GoneRecordTexts& arabic();
    static const GoneRecordTexts& current();
    QString of(NamedRecord kind) const;
};

// A document names a record this device no longer holds: its change could
// never be sent, so the document is refused. The message is in the language
// in force when the write ran.
class GoneRecordError : public RefusedError {
public:
    explicit GoneRecordError(const QString& message)
        : RefusedError(message) {}
};

// Whether `table` holds a row `id`.
bool hasRecord(Session& session, const QString& table, const QString& id);

// Throws GoneRecordError naming `label` (the record's name, or its id when
// none is known) when `table` holds no row `id`.
void requireRecord(Session& session, const QString& table, const QString& id, NamedRecord kind,
                   const QString& label);

// How one kind of change reaches the tenant server.
struct ChangeRoute {
    QString operation;   // "create", "update" or "delete"
    QString endpoint;    // the path, such as "/product/store"
    QString method;      // "POST", "PUT" or "DELETE"
    qint64 priority = 1; // lower values are sent first
};

// Queues `payload` as the change of the record `entityId` inside the
// caller's transaction (SyncQueueDao::enqueue): it commits or rolls back with
// the row's write. `idempotencyKey` is the key the change is sent with (a new
// one when empty); with `sendingDirectly` the row waits for the direct
// request under that key instead of going to the push. Returns the queue
// row's id.
qint64 queueChange(Session& session, const QString& entityType, const QString& entityId,
                   const ChangeRoute& route, const JsonObject& payload,
                   const QString& idempotencyKey = {}, bool sendingDirectly = false);

// The value, or JSON null when there is none.
template <class T> JsonValue jsonOrNull(const std::optional<T>& value) {
    return value ? JsonValue(*value) : JsonValue();
}

// The local calendar date ("2027-03-09"), or JSON null; the server takes the
// date only.
JsonValue jsonLocalDate(const std::optional<QDateTime>& date);

// The server id of the row `localId` of `table` when it has one (an empty
// text is none), else the
// local id itself, which the push replaces once that row has reached the
// server; none for none.
std::optional<QString> serverIdOrLocal(Session& session, const QString& table,
                                       const std::optional<QString>& localId);

// A server id as a payload carries it: a number when it is a whole number,
// else the text.
JsonValue jsonServerId(const QString& serverId);

// A record a payload names: its server id (jsonServerId), else its local id,
// which the push translates once the record has one.
struct ServerReference {
    JsonValue value;
    // The row has a server id.
    bool hasServerId = false;
    // The row's server id is a whole number (a request may be sent directly).
    bool wholeServerId = false;
};
ServerReference serverReferenceTo(Session& session, const QString& table, const QString& localId);
