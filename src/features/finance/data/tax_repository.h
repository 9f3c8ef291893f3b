#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

enum class TaxType { exclusive, inclusive };

// One named tax rate.
struct TaxConfig {
    QString id{};
    QString name{};
    std::optional<QString> nameAr{};
    // In percent.
    double rate = 0.0;
    TaxType type = TaxType::exclusive;
    bool isDefault = false;
    bool isActive = true;
    std::optional<QString> description{};
    QDateTime createdAt{};

    bool operator==(const TaxConfig&) const = default;
};

// What an addition or edit gives.
struct TaxInput {
    QString name;
    std::optional<QString> nameAr{};
    double rate = 0.0;
    TaxType type = TaxType::exclusive;
    bool isDefault = false;
    std::optional<QString> description{};
};

// The tax rates, in the order they were added, kept in memory only: empty at
// every start, never stored nor sent. At most one is marked default by the
// operations that mark one; the default may be switched inactive.
class TaxRepository : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QList<TaxConfig>& items() const { return m_items; }

    QString add(const TaxInput& input);
    // The Arabic name and description stay when none is given.
    void update(const QString& id, const TaxInput& input);
    void setDefault(const QString& id);
    void toggleActive(const QString& id);

signals:
    void changed();

private:
    void clearDefaultFlag();
    void publish(QList<TaxConfig> items);

    QList<TaxConfig> m_items;
};

// Unless inactive ones are shown, the active taxes; with a search, those
// whose name (lower-cased) or Arabic name (as typed) holds it.
QList<TaxConfig> filterTaxes(const QList<TaxConfig>& items, const QString& search,
                             bool showInactive);
// The first tax both default and active.
std::optional<TaxConfig> defaultTax(const QList<TaxConfig>& items);
// A rate with no decimals when whole, else with `decimals` (15, 7.5 / 7.50).
QString rateText(double rate, int decimals);
