#pragma once

#include "features/reports/server/data/server_report_data.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class HttpClient;

// Reads the four server reports and sends the corrections of sold and
// purchased lines through the tenant client of the current sign-in, taken
// when each request is sent. An answer is read off the interface's thread
// and only up to its bounds. A correction whose quantity or price is beyond
// its bound (or not above 0, below 0 for a price) is refused
// (figure_bounds::FigureRefused) and nothing is sent. Nothing is stored or queued: a correction
// counts only when the server confirms it.
class ServerReportRepository {
public:
    using ClientSource = std::function<std::shared_ptr<HttpClient>()>;

    explicit ServerReportRepository(ClientSource client);

    // GET "/report/inventory", with `status` only when not empty.
    QCoro::Task<InventoryReportData> getInventoryReport(QString status);
    // GET "/report/sales-performance" with from, to and sort.
    QCoro::Task<SalesPerformanceData> getSalesPerformance(QDate from, QDate to, QString sort);
    // GET "/report/sold-goods" with the bounds that are given.
    QCoro::Task<SoldGoodsData> getSoldGoods(std::optional<QDate> from, std::optional<QDate> to);
    // GET "/report/purchased-goods" with the bounds that are given.
    QCoro::Task<PurchasedGoodsData> getPurchasedGoods(std::optional<QDate> from,
                                                      std::optional<QDate> to);

    // PATCH "/report/sold-goods/<id>/line" {"quantity"}.
    QCoro::Task<void> editSoldLine(QString id, double quantity);
    // PATCH "/report/purchased-goods/<id>/line" {"quantity", "unit_price"}.
    QCoro::Task<void> editPurchasedLine(QString id, double quantity, double unitPrice);

private:
    // GETs `path` and reads the answer with `reader` off the interface's
    // thread. An answer beyond server_report::largestAnswerBytes or
    // largestLines throws ServerReportTooLarge.
    template <class Data>
    QCoro::Task<Data> read(QString path, QList<QPair<QString, QString>> query,
                           Data (*reader)(const JsonValue&));
    // PATCH "<report>/<id>/line"; fails without sending for an identifier a
    // path cannot carry.
    QCoro::Task<void> patchLine(QString report, QString id, JsonValue body);
    std::shared_ptr<HttpClient> client() const;

    ClientSource m_client;
};
