#pragma once

#include <QObject>

class Preferences;

// The stock quantity at or below which a product without its own reorder
// level counts as low on stock. The stored value is read when the notifier is
// made, so readers never see a default that is about to change.
class LowStockThresholdNotifier : public QObject {
    Q_OBJECT

public:
    static inline const QString preferenceKey = QStringLiteral("low_stock_threshold");
    static constexpr int defaultThreshold = 10;

    explicit LowStockThresholdNotifier(Preferences& preferences, QObject* parent = nullptr);

    int state() const { return m_state; }

    // A negative threshold is ignored. Otherwise it holds at once and is then
    // stored; a failing store throws, the new value staying until a restart.
    void setThreshold(int threshold);

signals:
    void changed();

private:
    Preferences& m_preferences;
    int m_state = defaultThreshold;
};
