#pragma once

#include "core/data/refusals.h"

#include "core/db/app_database.h"
#include "core/utils/row_key_range.h"
#include "features/stock_take/data/stock_take_status.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

class SyncQueueDao;

// A refused stock take operation. The screens show its text form, the class
// name, a colon, a blank and the message.
class StockTakeValidationException : public RefusedError {
public:
    static constexpr const char* kind = "StockTakeValidationException";

    explicit StockTakeValidationException(const QString& message)
        : RefusedError(kind, message) {}
};

// A stock take the server does not hold yet whose creation is being sent
// cannot be deleted: the server is about to hold it.
class StockTakeBeingSyncedError : public BeingSyncedError {
public:
    StockTakeBeingSyncedError()
        : BeingSyncedError("stock take creation in flight") {}
};

// What a new stock take is made of.
struct StockTakeInput {
    QDateTime date{};
    // None when blank.
    std::optional<QString> notes{};
    QString reference{};
    // "full", "category" or "product"; any other text counts like "full".
    QString scopeType{};
    // The category's local id, or local product ids joined by ",".
    std::optional<QString> scopeValue{};
};

// A stock take with its lines, by product name.
struct StockTakeWithItems {
    StockTake stockTake;
    QList<StockTakeItem> items;

    int totalItems() const { return int(items.size()); }
    // Lines whose variance is exactly 0.
    int matchedItems() const;
    // The others (a variance that is not a number among them).
    int varianceItems() const { return totalItems() - matchedItems(); }
};

// The count screen's footer: the figures of all lines of one stock take.
struct StockTakeCountFigures {
    qint64 total = 0;
    qint64 matched = 0;
    qint64 withVariance() const { return total - matched; }

    bool operator==(const StockTakeCountFigures&) const = default;
};

// The one writer of stock takes and their lines. Each write stores the local
// rows (not synced) and queues its request for the tenant server in the same
// transaction, so neither happens without the other. Completing changes only
// the status here: the server brings the quantities in line, and the pull
// brings them back. Ids in and out are local ids.
class StockTakeRepository {
public:
    static inline const QString fullScope = QStringLiteral("full");
    static inline const QString categoryScope = QStringLiteral("category");
    static inline const QString productScope = QStringLiteral("product");

    static inline const QString notFound = QStringLiteral("Stock take not found");
    static inline const QString onlyInProgressCompletes =
        QStringLiteral("Only in-progress stock takes can be completed");
    static inline const QString noItems =
        QStringLiteral("Cannot complete: stock take has no items.");
    static inline const QString completedNotCancelled =
        QStringLiteral("Completed stock takes cannot be cancelled");
    static inline const QString alreadyCancelled =
        QStringLiteral("Stock take is already cancelled");
    static inline const QString completedNotDeleted =
        QStringLiteral("Completed stock takes cannot be deleted");

    // The stock take's status as stored; none for a text no status has.
    static std::optional<StockTakeStatus> statusOf(const StockTake& take) {
        return statusFromWire<StockTakeStatus>(take.status);
    }

    // The rows a page of the count screen reads at a time.
    static constexpr int pageSize = 50;

    StockTakeRepository(AppDatabase& db, SyncQueueDao& queue);

    // Stores the stock take "in_progress" with one line per active product of
    // its scope other than a service (one per active variant of a product
    // with variants), each
    // holding the quantity of now, and queues its creation; returns its id.
    QCoro::Task<QString> create(StockTakeInput input);
    static QString create(Session& session, const StockTakeInput& input);
    // "ST-" and one more than the largest number of any stored reference,
    // at least four digits.
    QCoro::Task<QString> getNextReference();
    static QString nextReference(Session& session);

    // Sets a line's counted quantity and variance whatever the stock take's
    // status, keeping its product's and variant's server ids of now; queues
    // the count when the stock take has a server id. No such line: nothing
    // happens. A count not finite or beyond stockUnits::largestQuantity is
    // refused (stockUnits::QuantityOutOfRange), storing nothing.
    QCoro::Task<void> updateItemCount(QString itemId, double counted);
    // Refusals throw StockTakeValidationException and change nothing. The
    // completion names each line's product and variant by their server ids,
    // those the line kept when they are gone from here; a line of a product
    // or variant gone without one is left out rather than held back.
    QCoro::Task<void> complete(QString id);
    QCoro::Task<void> cancel(QString id);
    // Removes the stock take and its lines. One the server never had takes
    // its unsent changes with it and queues nothing; it is refused with
    // StockTakeBeingSyncedError while its creation is being sent. One the
    // server has is reported to it as cancelled.
    QCoro::Task<void> remove(QString id);

    QCoro::Task<std::optional<StockTake>> getById(QString id);
    // The lines by product name.
    QCoro::Task<QList<StockTakeItem>> getItems(QString stockTakeId);
    QCoro::Task<std::optional<StockTakeWithItems>> getWithItems(QString id);
    // Every stock take (or those of one status), newest date first.
    std::unique_ptr<Watch<QList<StockTake>>> watchAll(std::optional<StockTakeStatus> status = {});

    // The count screen's page: up to `count` lines of the stock take by
    // product name within the range of names, those whose name holds
    // `search` in any case when it is not empty.
    QCoro::Task<QList<StockTakeItem>> getItemRows(QString stockTakeId, QString search,
                                                  RowKeyRange range, std::optional<qint64> count);
    static Query itemRowsQuery(const QString& stockTakeId, const QString& search,
                               const RowKeyRange& range, std::optional<qint64> count);
    static SqlValue itemKey(const StockTakeItem& item);
    QCoro::Task<StockTakeCountFigures> getCountFigures(QString stockTakeId);
    // The lines left at 0 or below while the system holds stock.
    QCoro::Task<qint64> countUncounted(QString stockTakeId);

    // The product picker's rows: up to `limit` active products by name whose
    // name holds `search` (LIKE, bound), narrowed through the products'
    // trigram index; the code is not searched.
    QCoro::Task<QList<Product>> getPickerProducts(QString search, qint64 limit);
    static Query pickerQuery(Session& session, const QString& search, qint64 limit);

private:
    AppDatabase& m_db;
};
