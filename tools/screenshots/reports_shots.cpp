// The reports computed locally and those of the server, from scripted answers.

#include "shots.h"

#include "core/api/http_client.h"
#include "core/db/app_database.h"
#include "core/db/tables/vouchers_table.h"
#include "core/utils/clock.h"
#include "features/reports/providers/report_period.h"
#include "features/reports/server/ui/server_reports_feature.h"
#include "features/reports/ui/reports_feature.h"

namespace {

// Customers' sales on the receivable account and a payment, dated over 0 to
// 120 days back, so the ageing report fills each of its columns.
QCoro::Task<void> seedReceivables(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        // The ages run from 3 to 120 days and include 20, 45 and 75, which spreads the debts over
        // the ageing columns. In total c-huda owes 640 + 1250 - 500 = 1390 and c-ahmad 980 + 2100
        // + 415.5 = 3495.5.
        const struct {
            const char* contact;
            double debit, credit;
            int daysAgo;
        } postings[] = {
            {"c-huda", 640, 0, 3},   {"c-huda", 1250, 0, 45},   {"c-huda", 0, 500, 12},
            {"c-ahmad", 980, 0, 75}, {"c-ahmad", 2100, 0, 120}, {"c-ahmad", 415.5, 0, 20},
        };
        int n = 0;
        for (const auto& p : postings) {
            const QString id = QStringLiteral("v-ar-%1").arg(++n);
            // The voucher's date is set back by the posting's age, and createdAt below gets the
            // same moment, so the two don't disagree about how old it is.
            auto voucher = VouchersCompanion::insert(
                id, QStringLiteral("RV-2026-%1").arg(n, 4, 10, QChar('0')), QStringLiteral("SV"),
                now.addDays(-p.daysAgo));
            voucher.status = QStringLiteral("approved");
            voucher.contactId = QString::fromLatin1(p.contact);
            voucher.totalAmount = p.debit + p.credit;
            voucher.createdAt = now.addDays(-p.daysAgo);
            s.insert(Voucher::table(), voucher);
            // The customer's side, on account a-113: a sale is a debit there and the payment a
            // credit.
            auto receivable = VoucherItemsCompanion::insert(id + "-1", id, "a-113",
                                                            QStringLiteral("Accounts Receivable"));
            receivable.debit = p.debit;
            receivable.credit = p.credit;
            s.insert(VoucherItem::table(), receivable);
            // The balancing side has debit and credit swapped. A sale goes against a-41 and the
            // payment against a-111, told apart by whether the debit is above 0.
            auto other = VoucherItemsCompanion::insert(
                id + "-2", id, p.debit > 0 ? "a-41" : "a-111", QStringLiteral("Other"));
            other.debit = p.credit;
            other.credit = p.debit;
            s.insert(VoucherItem::table(), other);
        }
    });
    co_await std::move(writing);
}

// The server reports' answers, scripted: a client that answers each report
// path with its body, read by the reports' own readers.
class ScriptedReportClient : public HttpClient {
public:
    // The base class gets a default environment and options, because send is overridden below and
    // answers without using either.
    ScriptedReportClient()
        : HttpClient(ApiEnvironment{}, HttpClientOptions{}) {}

    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        // Built on the first request and then shared by later ones. The summaries are written by
        // hand and must follow the rows: the sold goods come to 2 × 30 + 1.5 × 23 + 4 × 24.4 =
        // 192.1. Some rows leave out fields or give numbers as text, like the quantity "24", so
        // the readers' handling of both is exercised too.
        static const QHash<QString, QByteArray> bodies{
            {"/report/inventory",
             R"({"data":[{"name":"Arabica Coffee 250 g","code":"6281000000017","quantity":42,
                 "effective_threshold":10,"unit":"pc"},
                {"name":"Green Tea 100 bags","code":"6281000000024","quantity":6,
                 "effective_threshold":10,"unit":"box"},
                {"name":"Basmati Rice","code":"6281000000031","quantity":0,"unit":"kg"},
                {"name":"Cotton T-Shirt","code":"6281000000048","quantity":19,"has_variants":true,
                 "variants":[{"name":"Small","quantity":12},{"name":"Medium","quantity":4},
                             {"name":"Large","quantity":3,"effective_threshold":2}]}],
               "summary":{"total_products":4,"in_stock":2,"low_stock":1,"out_of_stock":1}})"},
            {"/report/sales-performance",
             R"({"data":[{"name":"Arabica Coffee 250 g","total_qty":58,"transaction_count":31,
                 "total_revenue":1740.5},
                {"name":"Green Tea 100 bags","total_qty":40,"transaction_count":22,
                 "total_revenue":920},
                {"name":"Basmati Rice","total_qty":25,"transaction_count":18,"total_revenue":610.25},
                {"name":"Cotton T-Shirt","total_qty":12,"transaction_count":9,"total_revenue":300}],
               "summary":{"grand_total_revenue":3570.75,"grand_total_qty":135,
                          "grand_transaction_count":64}})"},
            {"/report/sold-goods",
             R"({"data":[{"id":1001,"product_id":3,"product_name":"Arabica Coffee 250 g",
                 "customer_name":"Ahmad Stores","quantity":2,"price":30,"date":"2025-03-14 10:20",
                 "order_number":"ORD-0042","order_id":42,"order_status":"pending"},
                {"id":1002,"product_id":5,"product_name":"Green Tea 100 bags","source":"online",
                 "quantity":1.5,"price":23,"date":"2025-03-13 16:05","order_number":"ORD-0041",
                 "order_id":41,"order_status":"completed"},
                {"id":1003,"product_id":7,"product_name":"Basmati Rice","quantity":4,
                 "price":24.4,"date":"2025-03-12 09:40","order_number":"ORD-0040","order_id":40}],
               "summary":{"total_items":3,"total_qty":7.5,"total_revenue":192.1}})"},
            {"/report/purchased-goods",
             R"({"data":[{"id":2001,"product_id":3,"product_name":"Arabica Coffee 250 g",
                 "supplier_name":"Gulf Trading","quantity":48,"unit_price":18.5,
                 "date":"2025-03-10","invoice_number":"PINV-0006","invoice_id":6,
                 "purchase_order_id":12,"invoice_status":"draft"},
                {"id":2002,"product_id":5,"product_name":"Green Tea 100 bags","quantity":"24",
                 "unit_price":"12.75","date":"2025-03-02","invoice_number":"PINV-0005",
                 "invoice_id":5,"purchase_order_id":11}],
               "summary":{"total_items":2,"total_qty":72,"total_value":1194}})"},
        };
        HttpResponse response;
        response.statusCode = 200;
        // The lookup uses just the path, so a different period gets the same rows. A path that
        // isn't in the table gets an empty object with status 200, not an error.
        response.body = bodies.value(request.path, "{}");
        // There is nothing to await, but co_return makes this a coroutine, as the task type it
        // returns requires.
        co_return response;
    }
};

// The four server reports over scripted answers, replacing the routes'
// screens of the signed-out feature.
struct ScriptedServerReports {
    // Members are initialised in the order they are declared, so the client, repository and period
    // must stay above the loads that are built from them.
    std::shared_ptr<HttpClient> client = std::make_shared<ScriptedReportClient>();
    // The lambda captures this object's address, as do the two loaders below, so the struct must
    // stay where it was created and not be copied or moved.
    ServerReportRepository repository{[this] { return client; }};
    // The period covers the dates in the scripted rows, which run from 2 to 14 March 2025.
    DayRange period{QDate(2025, 3, 1), QDate(2025, 3, 15)};
    // A clock fixed at noon on the period's last day, so whatever the screens derive from the
    // current time is the same on each run.
    Clock clock{[] { return QDateTime(QDate(2025, 3, 15), QTime(12, 0)); }};
    InventoryReportLoad inventory{repository};
    SalesPerformanceLoad performance{repository, ReportLoadPeriod(period)};
    // This load is handed a function instead of the repository, and asks it for the sold goods
    // between two dates that may each be missing. The purchased goods below work the same way.
    SoldGoodsLoad sold{[this](std::optional<QDate> from, std::optional<QDate> to) {
                           return repository.getSoldGoods(from, to);
                       },
                       ReportLoadPeriod(period)};
    PurchasedGoodsLoad purchased{[this](std::optional<QDate> from, std::optional<QDate> to) {
                                     return repository.getPurchasedGoods(from, to);
                                 },
                                 ReportLoadPeriod(period)};
};

} // namespace

// Photographs the hub and the local reports at each of the widths in everyWidth, a list of its own
// next to the sizes the other shots use.
void reportsShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // The reports: the hub and each report over the seeded chart, vouchers
    // and orders, the trial balance also over a period.
    await(seedReceivables(context));
    ReportsFeature& reports = featureOf<ReportsFeature>(features);
    for (const Size& size : everyWidth) {
        root.resize(size.size);
        const auto shoot = shooter(root, folder, look, size);
        context.router().go("/reports");
        shoot("reports");
        for (const char* report :
             {"trial-balance", "profit-loss", "balance-sheet", "aging", "daily-sales"}) {
            // Each report is pushed over the hub and popped after its shot, so the next one starts
            // from the hub again. The same word serves as the route's last part and the end of the
            // shot's name.
            context.router().push(QStringLiteral("/reports/") + QLatin1String(report));
            settle(300);
            shoot(QStringLiteral("report-") + QLatin1String(report));
            context.router().pop();
        }
        const QDate today = QDate::currentDate();
        // The period, the last 30 days up to today, is set before the screen opens, so the report
        // is shown with it from the start.
        reports.trialBalancePeriod().setRange({today.addDays(-30), today});
        context.router().push("/reports/trial-balance");
        settle(300);
        shoot("report-trial-balance-period");
        context.router().pop();
        // The period belongs to the feature and outlives the screen. Left in place, it would carry
        // over into the next width's plain trial balance.
        reports.trialBalancePeriod().clear();
    }
}

// Swaps the server reports' routes over to scripted data, photographs the four reports, and puts
// the feature's own services back at the end.
void serverReportShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // The services registered below are built from this local object's members, so it has to
    // outlive the screens that use them. That is why the routes are replaced again before this
    // function returns.
    ScriptedServerReports reports;
    registerServerReports(context.router(),
                          {reports.repository, reports.inventory, reports.performance, reports.sold,
                           reports.purchased, context.database(), context.router(), reports.clock});
    for (const Size& size : sizes) {
        root.resize(size.size);
        for (const auto& [location, name] :
             {std::pair{"/reports/inventory", "inventory-report"},
              std::pair{"/reports/sales-performance", "sales-performance"},
              std::pair{"/reports/sold-goods", "sold-goods"},
              std::pair{"/reports/purchased-goods", "purchased-goods"}}) {
            context.router().go(QLatin1String(location));
            settle(400);
            save(root, QStringLiteral("%1/%2-%3-%4.png")
                           .arg(folder, QLatin1String(name), look.name, size.name));
        }
    }
    // Leaves the last report before the scripted objects go away, and the settling gives its
    // screen time to be taken down while they still exist.
    context.router().go("/dashboard");
    settle(100);
    // The feature's own screens again for the next look.
    registerServerReports(context.router(),
                          featureOf<ReportsFeature>(features).serverReports().services());
}
