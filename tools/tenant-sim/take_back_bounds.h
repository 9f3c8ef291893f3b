#pragma once

#include "record_writes.h"

#include <QJsonObject>

#include <optional>

// A sale's goods taken back, as a server bounds them whichever till sends: a
// sales return (its creation or its approval) or a refund that would take
// back more of a product (or of one variant of it) than the sale sold, less
// what the sale's refunds gave back and its other returns not reversed
// (drafts too) take, is refused with 422, naming the product and what is
// left of it. Counted in base units: a line in a larger unit counts its
// quantity times the unit's factor; a return's lines are in base units.
// None for any other write, for a return of no sale, and for a creation
// already applied under its `local_id` (it is answered again as it was).
std::optional<WriteAnswer> takeBackRefusal(const RecordStore& store, const WriteTarget& target,
                                           const QJsonObject& body);
