#include "features/reports/server/data/server_report_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/api/write_confirmation.h"
#include "core/utils/log_categories.h"

namespace {

const QString inventoryPath = QStringLiteral("/report/inventory");
const QString performancePath = QStringLiteral("/report/sales-performance");
const QString soldPath = QStringLiteral("/report/sold-goods");
const QString purchasedPath = QStringLiteral("/report/purchased-goods");

// A line without an identifier a path can carry is never sent.
QString linePath(const QString& report, const QString& id) {
    if (!Endpoints::isPathIdentifier(id))
        throw std::invalid_argument("The line has no identifier to correct it by");
    return report + QLatin1Char('/') + Endpoints::pathSegment(id) + QStringLiteral("/line");
}

} // namespace

ServerReportRepository::ServerReportRepository(ClientSource client)
    : m_client(std::move(client)) {}

std::shared_ptr<HttpClient> ServerReportRepository::client() const {
    std::shared_ptr<HttpClient> current = m_client ? m_client() : nullptr;
    if (!current)
        throw std::runtime_error("Not signed in to a shop");
    return current;
}

QCoro::Task<JsonValue> ServerReportRepository::read(QString path,
                                                    QList<QPair<QString, QString>> query) {
    const std::shared_ptr<HttpClient> http = client();
    auto request = http->get(path, std::move(query));
    const HttpResponse response = co_await std::move(request);
    std::optional<JsonValue> body = response.anyJson();
    if (!body) {
        qCWarning(lcApi) << "server report" << path << "answered without JSON";
        throw ServerReportFormatError("The server's answer is not JSON");
    }
    co_return std::move(*body);
}

QCoro::Task<void> ServerReportRepository::patchLine(QString report, QString id, JsonValue body) {
    const QString path = linePath(report, id);
    const std::shared_ptr<HttpClient> http = client();
    auto sending = sendWrite(http, HttpRequest::patch(path, std::move(body)));
    co_await std::move(sending);
    qCInfo(lcApi) << "report line corrected:" << path;
}

QCoro::Task<InventoryReportData> ServerReportRepository::getInventoryReport(QString status) {
    QList<QPair<QString, QString>> query;
    if (!status.isEmpty())
        query.append({QStringLiteral("status"), status});
    auto reading = read(inventoryPath, std::move(query));
    co_return server_report::readInventory(co_await std::move(reading));
}

QCoro::Task<SalesPerformanceData> ServerReportRepository::getSalesPerformance(QDate from, QDate to,
                                                                              QString sort) {
    auto reading = read(performancePath, {{QStringLiteral("from"), from.toString(Qt::ISODate)},
                                          {QStringLiteral("to"), to.toString(Qt::ISODate)},
                                          {QStringLiteral("sort"), sort}});
    co_return server_report::readSalesPerformance(co_await std::move(reading));
}

QCoro::Task<SoldGoodsData> ServerReportRepository::getSoldGoods(std::optional<QDate> from,
                                                                std::optional<QDate> to) {
    auto reading = read(soldPath, server_report::periodQuery(from, to));
    co_return server_report::readSoldGoods(co_await std::move(reading));
}

QCoro::Task<PurchasedGoodsData> ServerReportRepository::getPurchasedGoods(std::optional<QDate> from,
                                                                          std::optional<QDate> to) {
    auto reading = read(purchasedPath, server_report::periodQuery(from, to));
    co_return server_report::readPurchasedGoods(co_await std::move(reading));
}

QCoro::Task<void> ServerReportRepository::editSoldLine(QString id, double quantity) {
    return patchLine(soldPath, std::move(id), server_report::soldLineBody(quantity));
}

QCoro::Task<void> ServerReportRepository::editPurchasedLine(QString id, double quantity,
                                                            double unitPrice) {
    return patchLine(purchasedPath, std::move(id),
                     server_report::purchasedLineBody(quantity, unitPrice));
}
