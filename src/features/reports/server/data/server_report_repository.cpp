/*
 * Fetches the four reports over HTTP, turns each JSON body into its typed data on a worker thread,
 * and sends corrections of single sold or purchased lines. The report getters differ only in path,
 * query and reader function; they all hand over to one coroutine that sends, bounds, parses and
 * returns or rethrows. The two edit methods check their figures first, then share one PATCH
 * coroutine. The only state is the client source, which is asked again for each request, so a
 * client is never kept between calls. Failures raised inside these coroutines reach the caller
 * when the returned task is awaited.
 */
#include "features/reports/server/data/server_report_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/api/http_failure.h"
#include "core/api/write_confirmation.h"
#include "core/data/figure_bounds.h"
#include "core/utils/log_categories.h"
#include "features/reports/server/data/server_report_texts.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <exception>
#include <variant>

namespace {

// The last two names are repeated as bare report names in editSoldLine and editPurchasedLine, so a
// renamed report has to change in both places.
const QString inventoryPath = QStringLiteral("/report/inventory");
const QString performancePath = QStringLiteral("/report/sales-performance");
const QString soldPath = QStringLiteral("/report/sold-goods");
const QString purchasedPath = QStringLiteral("/report/purchased-goods");

// "/report/<report>/<id>/line"; a line without an identifier a path can
// carry is never sent.
QString linePath(const QString& report, const QString& id) {
    const std::optional<QString> path = Endpoints::path({u"report", report, id, u"line"});
    if (!path)
        throw std::invalid_argument("The line has no identifier to correct it by");
    return *path;
}

} // namespace

ServerReportRepository::ServerReportRepository(ClientSource client)
    : m_client(std::move(client)) {}

// An empty source and a source that returns null end in the same exception. The emptiness test
// comes first because calling an empty std::function would throw std::bad_function_call instead.
std::shared_ptr<HttpClient> ServerReportRepository::client() const {
    std::shared_ptr<HttpClient> current = m_client ? m_client() : nullptr;
    if (!current)
        throw std::runtime_error("Not signed in to a shop");
    return current;
}

// The path and query are taken by value because the coroutine outlives the call that started it,
// and the path is still needed for logging after both suspensions.
template <class Data>
QCoro::Task<Data> ServerReportRepository::read(QString path, QList<QPair<QString, QString>> query,
                                               Data (*reader)(const JsonValue&)) {
    // This local pointer keeps the client alive while the request is in flight, even if the source
    // hands out another one meanwhile.
    const std::shared_ptr<HttpClient> http = client();
    // Copied before the first suspension, so both size checks report in the language in force when
    // the report was asked for, and the worker thread never has to look up the texts.
    const QString tooLarge = ServerReportTexts::current().tooLarge;
    HttpRequest request = HttpRequest::get(path, std::move(query));
    request.bodyLimit = server_report::largestAnswerBytes;
    // The body is left as bytes here because tryParseJson does the parsing on the worker below.
    request.parsesJson = false;
    HttpResponse response;
    try {
        auto sending = http->send(std::move(request));
        response = co_await std::move(sending);
    } catch (const HttpFailure& failure) {
        // Only an oversized body is translated; each other HTTP failure goes on to the caller
        // unchanged.
        if (failure.kind() != HttpFailureKind::tooLarge)
            throw;
        qCWarning(lcApi) << "server report" << path << "answered beyond its bound";
        throw ServerReportTooLarge(tooLarge);
    }
    // The answer is parsed and read off the interface's thread; a failure
    // there travels back as a value and is thrown again here.
    using Outcome = std::variant<Data, std::exception_ptr>;
    // The lambda owns all it uses and captures neither this nor a reference, so it does not depend
    // on the repository or the coroutine still existing.
    auto reading = QtConcurrent::run([body = std::move(response.body), reader, tooLarge] {
        try {
            const std::optional<JsonValue> json = tryParseJson(body);
            if (!json)
                throw ServerReportFormatError("The server's answer is not JSON");
            // Counted before the reader builds any rows: 100,000 lines pass, 100,001 throw.
            if (server_report::lineCount(*json) > server_report::largestLines)
                throw ServerReportTooLarge(tooLarge);
            return Outcome(reader(*json));
        } catch (...) {
            // Left to escape, an exception not derived from QException would come out of the
            // future as QUnhandledException, and callers could no longer catch
            // ServerReportFormatError or ServerReportTooLarge by type.
            return Outcome(std::current_exception());
        }
    });
    Outcome outcome = co_await std::move(reading);
    if (const auto* failure = std::get_if<std::exception_ptr>(&outcome)) {
        qCWarning(lcApi) << "server report" << path << "could not be read";
        std::rethrow_exception(*failure);
    }
    co_return std::get<Data>(std::move(outcome));
}

QCoro::Task<void> ServerReportRepository::patchLine(QString report, QString id, JsonValue body) {
    // Built before the client is fetched, so an unusable identifier is reported as such even when
    // nobody is signed in.
    const QString path = linePath(report, id);
    const std::shared_ptr<HttpClient> http = client();
    auto sending = sendWrite(http, HttpRequest::patch(path, std::move(body)));
    co_await std::move(sending);
    // Reached only when sendWrite finishes without throwing.
    qCInfo(lcApi) << "report line corrected:" << path;
}

QCoro::Task<InventoryReportData> ServerReportRepository::getInventoryReport(QString status) {
    QList<QPair<QString, QString>> query;
    if (!status.isEmpty())
        query.append({QStringLiteral("status"), status});
    return read(inventoryPath, std::move(query), &server_report::readInventory);
}

QCoro::Task<SalesPerformanceData> ServerReportRepository::getSalesPerformance(QDate from, QDate to,
                                                                              QString sort) {
    // Both dates are sent every time, unlike the optional bounds of the goods reports; an invalid
    // QDate becomes an empty value.
    return read(performancePath,
                {{QStringLiteral("from"), from.toString(Qt::ISODate)},
                 {QStringLiteral("to"), to.toString(Qt::ISODate)},
                 {QStringLiteral("sort"), sort}},
                &server_report::readSalesPerformance);
}

QCoro::Task<SoldGoodsData> ServerReportRepository::getSoldGoods(std::optional<QDate> from,
                                                                std::optional<QDate> to) {
    return read(soldPath, server_report::periodQuery(from, to), &server_report::readSoldGoods);
}

QCoro::Task<PurchasedGoodsData> ServerReportRepository::getPurchasedGoods(std::optional<QDate> from,
                                                                          std::optional<QDate> to) {
    return read(purchasedPath, server_report::periodQuery(from, to),
                &server_report::readPurchasedGoods);
}

QCoro::Task<void> ServerReportRepository::editSoldLine(QString id, double quantity) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    // Throws before patchLine is called, so a quantity of 0 never gets as far as a request.
    figure_bounds::quantity(quantity, texts.quantity);
    auto sending = patchLine(QStringLiteral("sold-goods"), std::move(id),
                             server_report::soldLineBody(quantity));
    co_await std::move(sending);
}

QCoro::Task<void> ServerReportRepository::editPurchasedLine(QString id, double quantity,
                                                            double unitPrice) {
    const ServerReportTexts& texts = ServerReportTexts::current();
    figure_bounds::quantity(quantity, texts.quantity);
    // Both figures must pass before anything is sent: quantity 3 with price 0 goes out, while
    // quantity 3 with price -1 is refused whole.
    figure_bounds::amount(unitPrice, texts.unitPrice);
    auto sending = patchLine(QStringLiteral("purchased-goods"), std::move(id),
                             server_report::purchasedLineBody(quantity, unitPrice));
    co_await std::move(sending);
}
