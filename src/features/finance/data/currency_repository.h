#pragma once

#include "core/utils/ordered_json.h"
#include "features/finance/data/currency_item.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppDatabase;
class Preferences;
class SyncQueueDao;
template <class T> class Watch;

// The business's currencies as one ordered list in memory, filled from the
// currencies table, else from the last list the server gave (kept in the
// preferences), and replaced whole by every list the inbound sync pulls; a
// currency already listed (the same server id, else the same code) keeps its
// local id.
// Only a currency added here is stored and queued; edits, re-rates and
// removals act on the list alone until it is next replaced.
//
// The base symbol and digits are those of the first currencies row marked
// base, the same row whose digits money::baseDecimalPlaces rounds to; with no
// database, those of the list's first base currency.
class CurrencyRepository : public QObject {
    Q_OBJECT

public:
    static inline const QString cacheKey = QStringLiteral("cached_currencies");

    // Starts reading the table without waiting; the list starts empty.
    // `db` may be null (the list then comes from the preferences only).
    CurrencyRepository(AppDatabase* db, Preferences& preferences, QObject* parent = nullptr);
    ~CurrencyRepository() override;

    const QList<CurrencyItem>& items() const { return m_items; }
    std::optional<CurrencyItem> find(const QString& id) const;
    // True once the first load (table or preferences) has ended.
    bool loaded() const { return m_loaded; }

    // Replaces the whole list with the server's, in its order (a currency
    // already listed keeping its id), and keeps the list as given under cacheKey. Throws
    // std::invalid_argument, changing nothing, when an element is not an object.
    void loadFromServer(const JsonArray& currencies);

    // Stores the currency (code upper-cased, not base, active) and queues its
    // creation in one transaction, then appends it; gives its local id. A
    // rate not above 0, not finite or beyond the money bound is refused
    // (figure_bounds::FigureRefused), storing nothing.
    QCoro::Task<QString> add(QString code, QString name, std::optional<QString> nameAr,
                             QString symbol, double exchangeRate, int decimalPlaces);
    // In memory only: the name, symbol and digits, and the Arabic name when given.
    void update(const QString& id, const QString& name, const std::optional<QString>& nameAr,
                const QString& symbol, int decimalPlaces);
    // In memory only: the new rate, appended to the history; refused as add
    // refuses it.
    void updateRate(const QString& id, double rate);
    // In memory only; a base currency or an unknown id stays.
    void remove(const QString& id);

    // The amount in the "to" currency, through the base currency. Equal ids
    // give the amount; a missing currency or a "to" rate of 0 or below gives 0.
    double convert(const QString& fromId, const QString& toId, double amount) const;

    // The base currency's symbol; empty when there is none.
    const QString& baseSymbol() const { return m_baseSymbol; }
    // The base currency's digits; money::decimals when there is none.
    int basePlaces() const { return m_basePlaces; }

signals:
    // A new list was published.
    void changed();
    void baseSymbolChanged(const QString& symbol);
    void basePlacesChanged(int places);

private:
    QCoro::Task<void> loadFromDb();
    void loadFromCache();
    void publish(QList<CurrencyItem> items);
    // The table's base row, as money::baseDecimalPlaces reads it.
    struct BaseRow {
        QString symbol;
        int places = 0;
        bool operator==(const BaseRow&) const = default;
    };

    void refreshBase();
    void setBase(const QString& symbol, int places);
    void followTableBase();

    AppDatabase* m_db;
    Preferences& m_preferences;
    QList<CurrencyItem> m_items;
    QString m_baseSymbol;
    int m_basePlaces;
    bool m_loaded = false;
    std::unique_ptr<Watch<std::optional<BaseRow>>> m_baseWatch;
};
