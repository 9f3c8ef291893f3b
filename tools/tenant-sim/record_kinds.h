#pragma once

#include "record_store.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One kind of business record the simulator keeps.
struct KindInfo {
    // The kind's name in the store, also the entity type of queued changes.
    QString kind;
    // Its name in the change feed and in server deletions; empty when the feed
    // does not announce it (the application pulls those kinds only in a full sync).
    QString feed;
};

const QList<KindInfo>& recordKinds();
std::optional<KindInfo> kindInfo(const QString& kind);
// The entity type under which "/sync/deletions" reports a deleted record.
QString deletionTypeOf(const QString& kind);
// The kind that a queued change of this entity type writes.
std::optional<QString> kindOfEntityType(const QString& entityType);

// A record as the list endpoints send it: the stored fields in the server's
// wire names, names in both languages as {"en", "ar"} objects, links to other
// records as objects or ids, and the record's id, version and change time, and
// the `local_id` it was created under when its creation carried one.
QJsonObject wireForm(const Record& record);

// Whether a product's fields are those of a service, which is sold without
// stock: no sale, refund or return moves it and the stock report leaves it out.
bool isServiceProduct(const QJsonObject& product);

// A name field as the server sends it: {"en": name, "ar": name_ar} when there
// is an Arabic name, else the plain name.
QJsonValue localizedName(const QJsonObject& data);
