/*
 * Reads amounts and quantities from pulled items and turns a figure beyond its bound into the
 * refusal of the whole item. The readers throw UnreadableItem, writeOrRefuse catches it once its
 * transaction is undone, and refuse adds it to a list attached to the session, which takeRefusals
 * empties. A reader called outside writeOrRefuse lets the exception reach its caller.
 */
#include "core/sync/pulled_figures.h"

#include "core/data/figure_bounds.h"
#include "core/sync/answer_readers.h"
#include "core/sync/payload_readers.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/stock_units.h"

#include <QDebug>

namespace pulled_figures {

namespace {

const QString refusalsKey = QStringLiteral("pulled_figures.refusals");

double withinBound(double value, const QString& key, double bound) {
    // The text returned serves only as a test. The message is built here: a "tax" of 250 against a
    // bound of 100 gives "tax 250: beyond 100".
    const QString refusal = figure_bounds::refusalOf(value, bound, figure_bounds::Sign::any, key);
    if (!refusal.isEmpty())
        throw UnreadableItem(key + QLatin1Char(' ') + QString::number(value) +
                             QStringLiteral(": beyond ") + QString::number(bound));
    return value;
}

std::optional<double> bounded(const JsonValue& item, const QString& key, double bound) {
    const std::optional<double> value = PayloadReaders::number(item, key);
    if (!value)
        return std::nullopt;
    return withinBound(*value, key, bound);
}

} // namespace

UnreadableItem::UnreadableItem(const QString& reason)
    : std::runtime_error(reason.toStdString()) {}

std::optional<double> amount(const JsonValue& item, const QString& key) {
    return bounded(item, key, money::largestAmount);
}

std::optional<double> firstAmount(const JsonValue& item, const QStringList& keys) {
    // An absent or unreadable key passes to the next, and a 0 counts as found. A figure beyond the
    // bound throws at once, without trying later keys.
    for (const QString& key : keys)
        if (const auto value = amount(item, key))
            return value;
    return std::nullopt;
}

std::optional<double> quantity(const JsonValue& item, const QString& key) {
    return bounded(item, key, stockUnits::largestQuantity);
}

double requiredAmount(const JsonValue& item, const QString& key, double missing) {
    return withinBound(requiredNumber(item, key, missing), key, money::largestAmount);
}

QString Refusal::text() const {
    return kind + QLatin1Char(' ') + serverId + QStringLiteral(" refused as unreadable: ") + reason;
}

void refuse(Session& s, Refusal refusal) {
    qCWarning(lcSync).noquote() << "DataSync: " + refusal.text();
    s.attached<QList<Refusal>>(refusalsKey).append(std::move(refusal));
}

QList<Refusal> takeRefusals(Session& s) {
    // The exchange leaves an empty list behind, so no refusal is handed out twice.
    return std::exchange(s.attached<QList<Refusal>>(refusalsKey), {});
}

} // namespace pulled_figures
