/*
 * Keeps the unsaved opening quantities as a short list keyed by product and variant, and converts
 * between a quantity and its field's text. report() adds, changes or drops an entry, clearSaved()
 * drops those a save has stored, and both signal only when the list really changed.
 */
#include "features/stock_take/providers/opening_inventory_edits.h"

#include "core/utils/number_parser.h"

#include <cmath>

qsizetype OpeningInventoryEdits::indexOf(const QString& productId,
                                         const std::optional<QString>& variantId) const {
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].productId == productId && m_entries[i].variantId == variantId)
            return i;
    return -1;
}

std::optional<double>
OpeningInventoryEdits::pendingFor(const QString& productId,
                                  const std::optional<QString>& variantId) const {
    const qsizetype at = indexOf(productId, variantId);
    return at < 0 ? std::nullopt : std::optional(m_entries[at].quantity);
}

void OpeningInventoryEdits::report(const OpeningQuantity& typed, double stored) {
    const qsizetype at = indexOf(typed.productId, typed.variantId);
    // With 5 stored, typing 7 makes an entry and typing 5 again removes it.
    if (typed.quantity == stored) {
        if (at < 0)
            return;
        m_entries.removeAt(at);
    } else if (at >= 0) {
        if (m_entries[at].quantity == typed.quantity)
            return;
        m_entries[at].quantity = typed.quantity;
    } else {
        m_entries.append(typed);
    }
    emit changed();
}

void OpeningInventoryEdits::clearSaved(const QList<OpeningQuantity>& saved) {
    const qsizetype before = m_entries.size();
    // Compares whole entries, quantity included: if 7 was saved but 8 typed meanwhile, the 8 stays
    // pending.
    for (const OpeningQuantity& entry : saved)
        m_entries.removeIf([&](const OpeningQuantity& e) { return e == entry; });
    if (m_entries.size() != before)
        emit changed();
}

QString openingFieldText(double quantity) {
    // The bound keeps the cast to qint64 in range and sends infinity to the other branch.
    if (quantity == std::trunc(quantity) && std::fabs(quantity) < 1e15)
        return QString::number(qint64(quantity));
    return QString::number(quantity, 'f', 2);
}

std::optional<double> openingFieldValue(const QString& text) {
    const auto value = parseUserNumber(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}
