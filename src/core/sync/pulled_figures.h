#pragma once

#include "core/db/session.h"
#include "core/utils/ordered_json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// The bounds every writer keeps (figure_bounds), applied to what pulls read:
// a pulled item holding a figure beyond them is unreadable and refused whole,
// and what is stored of it stays as it was.
namespace pulled_figures {

// Thrown by the readers below for a figure beyond its bound; `reason` names
// the member and the value ("selling_price 1e+13: out of range").
class UnreadableItem : public std::runtime_error {
public:
    explicit UnreadableItem(const QString& reason);
    QString reason() const { return QString::fromUtf8(what()); }
};

// PayloadReaders::number within money::largestAmount, of either sign;
// nothing when absent or unreadable.
std::optional<double> amount(const JsonValue& item, const QString& key);
// The first of `keys` that reads as a number, within money::largestAmount.
std::optional<double> firstAmount(const JsonValue& item, const QStringList& keys);
// PayloadReaders::number within stockUnits::largestQuantity, of either sign.
std::optional<double> quantity(const JsonValue& item, const QString& key);
// requiredNumber (answer_readers.h: `missing` when absent, any value that is
// no number throws) within money::largestAmount.
double requiredAmount(const JsonValue& item, const QString& key, double missing);

// One item a pull refused: its kind, the server's id and why.
struct Refusal {
    QString kind;
    QString serverId;
    QString reason;
    // "<kind> <id> refused as unreadable: <reason>".
    QString text() const;
};

// Writes one pulled item with `write` in a savepoint. An item whose reading
// throws UnreadableItem is refused: what it wrote is undone, the refusal is
// logged and kept with the connection until takeRefusals; false then. Any
// other error passes on.
template <class Write>
bool writeOrRefuse(Session& s, const QString& kind, const QString& serverId, Write&& write);

// Keeps a refusal with the connection (the database's thread) and logs it.
void refuse(Session& s, Refusal refusal);
// The refusals kept since the last call, oldest first.
QList<Refusal> takeRefusals(Session& s);

template <class Write>
bool writeOrRefuse(Session& s, const QString& kind, const QString& serverId, Write&& write) {
    try {
        s.transaction([&](Session&) { write(); });
        return true;
    } catch (const UnreadableItem& unreadable) {
        refuse(s, Refusal{kind, serverId, unreadable.reason()});
        return false;
    }
}

} // namespace pulled_figures
