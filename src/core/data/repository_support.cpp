/*
 * Supplies the steps a repository takes inside a write's transaction: checking that named records
 * still exist, turning dates and ids into payload values, and queueing the finished change. The id
 * helpers prefer a row's server id and otherwise pass the local id on for the push to translate.
 * They work on the caller's session and open no transaction of their own, so the caller decides
 * what commits together.
 */
#include "core/data/repository_support.h"

#include "core/l10n/language_texts.h"
#include "core/sync/sync_queue_dao.h"

const GoneRecordTexts& GoneRecordTexts::english() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const GoneRecordTexts texts{
        .product = QStringLiteral("The product \"%1\" no longer exists; it was deleted on the "
                                  "server"),
        .supplier = QStringLiteral("The supplier \"%1\" no longer exists; it was deleted on the "
                                   "server"),
        .employee = QStringLiteral("The employee \"%1\" no longer exists; it was deleted on the "
                                   "server"),
        .customer = QStringLiteral("The customer \"%1\" no longer exists; it was deleted on the "
                                   "server"),
        .contact = QStringLiteral("The contact \"%1\" no longer exists; it was deleted on the "
                                  "server"),
        .account = QStringLiteral("The account \"%1\" no longer exists; it was deleted on the "
                                  "server"),
    };
    return texts;
}

const GoneRecordTexts& GoneRecordTexts::arabic() {
    static const GoneRecordTexts texts{
        .product = QStringLiteral("المنتج \"%1\" لم يعد موجوداً؛ فقد حُذف على الخادم"),
        .supplier = QStringLiteral("المورد \"%1\" لم يعد موجوداً؛ فقد حُذف على الخادم"),
        .employee = QStringLiteral("الموظف \"%1\" لم يعد موجوداً؛ فقد حُذف على الخادم"),
        .customer = QStringLiteral("العميل \"%1\" لم يعد موجوداً؛ فقد حُذف على الخادم"),
        .contact = QStringLiteral("جهة الاتصال \"%1\" لم تعد موجودة؛ فقد حُذفت على الخادم"),
        .account = QStringLiteral("الحساب \"%1\" لم يعد موجوداً؛ فقد حُذف على الخادم"),
    };
    return texts;
}

const GoneRecordTexts& GoneRecordTexts::current() {
    return textsInForce<GoneRecordTexts>();
}

QString GoneRecordTexts::of(NamedRecord kind) const {
    switch (kind) {
    case NamedRecord::product:
        return product;
    case NamedRecord::supplier:
        return supplier;
    case NamedRecord::employee:
        return employee;
    case NamedRecord::customer:
        return customer;
    case NamedRecord::contact:
        return contact;
    case NamedRecord::account:
        return account;
    }
    // Reached only by a value outside the enumerators. Leaving out a default label lets the
    // compiler warn when a new kind has no case.
    return product;
}

bool hasRecord(Session& session, const QString& table, const QString& id) {
    // A table name cannot be a bound parameter, so it goes into the statement's text and must be a
    // plain table name; the id is bound.
    return sqlToInteger(session.scalar(
               QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE id = ?").arg(table), {id})) > 0;
}

void requireRecord(Session& session, const QString& table, const QString& id, NamedRecord kind,
                   const QString& label) {
    if (!hasRecord(session, table, id))
        throw GoneRecordError(GoneRecordTexts::current().of(kind).arg(label));
}

qint64 queueChange(Session& session, const QString& entityType, const QString& entityId,
                   const ChangeRoute& route, const JsonObject& payload,
                   const QString& idempotencyKey, bool sendingDirectly) {
    // The payload is turned into text here, so later changes to the caller's object do not reach
    // the queue.
    return SyncQueueDao::enqueue(
        session, QueuedChange{.entityType = entityType,
                              .entityId = entityId,
                              .operation = route.operation,
                              .payload = QString::fromUtf8(JsonValue(payload).serialize()),
                              .endpoint = route.endpoint,
                              .method = route.method,
                              .priority = route.priority,
                              .idempotencyKey = idempotencyKey,
                              .sendingDirectly = sendingDirectly});
}

JsonValue jsonLocalDate(const std::optional<QDateTime>& date) {
    // Converted to local time before the time of day is dropped: 22:30 UTC on 2027-03-08 becomes
    // "2027-03-09" on a device three hours ahead.
    return date ? JsonValue(date->toLocalTime().toString(QStringLiteral("yyyy-MM-dd")))
                : JsonValue();
}

std::optional<QString> serverIdOrLocal(Session& session, const QString& table,
                                       const std::optional<QString>& localId) {
    if (!localId)
        return std::nullopt;
    const SqlValue serverId = session.scalar(
        QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ?").arg(table), {*localId});
    // A NULL server_id and an empty one are treated alike, as not yet having one.
    const QString text = isNull(serverId) ? QString() : sqlToText(serverId);
    return text.isEmpty() ? *localId : text;
}

JsonValue jsonServerId(const QString& serverId) {
    bool whole = false;
    const qint64 number = serverId.toLongLong(&whole);
    // Text that does not parse as a 64-bit decimal integer is kept as it is: "42" becomes the
    // number 42, while "42a" and "9223372036854775808" stay text.
    return whole ? JsonValue(number) : JsonValue(serverId);
}

ServerReference serverReferenceTo(Session& session, const QString& table, const QString& localId) {
    const SqlValue serverId = session.scalar(
        QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ?").arg(table), {localId});
    const QString text = isNull(serverId) ? QString() : sqlToText(serverId);
    // Both flags stay false, which tells the caller that the value is a local id.
    if (text.isEmpty())
        return {.value = JsonValue(localId)};
    // The same test jsonServerId makes, so wholeServerId is true exactly when the value is a
    // number: "42" sets both flags, "ab12" only hasServerId.
    bool whole = false;
    text.toLongLong(&whole);
    return {.value = jsonServerId(text), .hasServerId = true, .wholeServerId = whole};
}
