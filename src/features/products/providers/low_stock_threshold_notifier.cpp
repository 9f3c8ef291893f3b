/*
 * Holds one threshold in memory, read from the preferences at construction and written back by the
 * setter.
 */
#include "features/products/providers/low_stock_threshold_notifier.h"

#include "core/utils/preferences.h"

LowStockThresholdNotifier::LowStockThresholdNotifier(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences) {
    if (const auto stored = m_preferences.integer(preferenceKey))
        m_state = int(*stored);
}

void LowStockThresholdNotifier::setThreshold(int threshold) {
    if (threshold < 0)
        return;
    // The held value emits nothing when set again but is still written.
    if (threshold != m_state) {
        m_state = threshold;
        emit changed();
    }
    m_preferences.setInteger(preferenceKey, threshold);
}
