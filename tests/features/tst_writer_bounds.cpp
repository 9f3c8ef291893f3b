// Every writer checks its figures against the one bound at its edge, over a
// real file: one table of (writer, field, value). A figure not finite, beyond
// the money helper's bound (or a quantity's), of the wrong sign, or a salary
// whose base and allowances together are beyond the bound, is refused with a
// short text naming the field in the language in force, and nothing is
// stored or queued. The values just within the bound are taken.

#include "core/data/figure_bounds.h"
#include "core/utils/money.h"
#include "core/utils/preferences.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/finance/data/currency_repository.h"
#include "features/finance/data/finance_texts.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "features/hr/data/hr_texts.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/data/salary_repository.h"
#include "features/purchasing/data/purchase_invoice_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/data/supplier_payment_repository.h"
#include "features/reports/server/data/server_report_repository.h"
#include "features/reports/server/data/server_report_texts.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QUuid>

#include <functional>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));

// The writers over one file, offline and without a sign-in: a writer that
// checks its figures refuses before it reaches for the server or the file.
struct Writers {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    Clock clock{[] { return now; }};
    Preferences preferences{file.dir.filePath("settings.ini")};
    FixedAssetRepository assets{db, clock};
    CurrencyRepository currencies{&db, preferences};
    SalaryRepository salaries{db, clock};
    PayrollRepository payrolls{db, clock};
    PurchaseOrderRepository orders{db, [] { return std::shared_ptr<HttpClient>(); },
                                   [] { return false; }};
    VoucherRepository vouchers{db, [] { return std::shared_ptr<HttpClient>(); },
                               [] { return false; }};
    PurchaseInvoiceService invoices{db, orders, vouchers};
    SupplierPaymentRepository payments{db, vouchers};
    ServerReportRepository reports{[] { return std::shared_ptr<HttpClient>(); }};

    // The rows before the figure under test is written (after any record it
    // edits was made).
    qint64 baseline = 0;

    Writers() {
        if (!waitUntil([this] { return currencies.loaded(); }))
            qFatal("the currencies did not load");
    }

    QString employee() {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto row = ContactsCompanion::insert(id, "Amal");
        row.isEmployee = true;
        await(db.insert(db.contacts(), row));
        return id;
    }
    // Every row of the tables the writers write, the queue's among them.
    qint64 rows() {
        return await(db.run([](Session& s) {
            qint64 total = 0;
            for (const char* table : {"fixed_assets", "currencies", "employee_salaries", "vouchers",
                                      "voucher_items", "sync_queue"})
                total +=
                    sqlToInteger(s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
            return total;
        }));
    }
};

using Write = std::function<void(Writers&, double)>;

// Each writer with the figure under test put in its field, and the field's
// name in the language in force.
struct Case {
    Write write;
    std::function<QString()> field;
};

const QHash<QString, Case>& writers() {
    static const QHash<QString, Case> cases{
        {"asset salvage",
         {[](Writers& w, double v) {
              await(w.assets.create(
                  {.name = "Van", .purchaseDate = now, .purchasePrice = 2000, .salvageValue = v}));
          },
          [] { return FinanceTexts::current().salvageValue; }}},
        {"asset price",
         {[](Writers& w, double v) {
              await(w.assets.create({.name = "Van", .purchaseDate = now, .purchasePrice = v}));
          },
          [] { return FinanceTexts::current().purchasePrice; }}},
        {"asset salvage, edited",
         {[](Writers& w, double v) {
              const QString id = await(
                  w.assets.create({.name = "Van", .purchaseDate = now, .purchasePrice = 2000}));
              w.baseline = w.rows();
              await(w.assets.update({.id = id, .name = "Van", .salvageValue = v}));
          },
          [] { return FinanceTexts::current().salvageValue; }}},
        {"currency rate",
         {[](Writers& w, double v) { await(w.currencies.add("EUR", "Euro", {}, "€", v, 2)); },
          [] { return FinanceTexts::current().exchangeRate; }}},
        {"currency rate, updated",
         {[](Writers& w, double v) {
              const QString id = await(w.currencies.add("EUR", "Euro", {}, "€", 4, 2));
              w.baseline = w.rows();
              try {
                  w.currencies.updateRate(id, v);
              } catch (...) {
                  QCOMPARE(w.currencies.find(id)->exchangeRate, 4.0);
                  throw;
              }
          },
          [] { return FinanceTexts::current().exchangeRate; }}},
        {"salary base",
         {[](Writers& w, double v) { await(w.salaries.create(w.employee(), {.baseSalary = v})); },
          [] { return HrTexts::current().baseSalary; }}},
        {"salary deductions",
         {[](Writers& w, double v) {
              await(w.salaries.create(w.employee(), {.baseSalary = 100, .deductions = v}));
          },
          [] { return HrTexts::current().deductions; }}},
        // The base at the bound; the allowances take the whole beyond it.
        {"salary allowances on the largest base",
         {[](Writers& w, double v) {
              await(w.salaries.create(w.employee(),
                                      {.baseSalary = money::largestAmount, .allowances = v}));
              // Taken, the month's run cannot fail on it.
              await(w.payrolls.generate(6, 2026));
          },
          [] {
              return salaryWholeName(HrTexts::current().baseSalary, HrTexts::current().allowances);
          }}},
        {"invoice paid amount",
         {[](Writers& w, double v) { await(w.invoices.createFromPurchaseOrder("no order", v)); },
          [] { return PurchasingTexts::current().paidAmount; }}},
        {"supplier payment",
         {[](Writers& w, double v) {
              await(w.payments.createPayment({.supplierId = "s",
                                              .amount = v,
                                              .date = now,
                                              .paymentAccountId = "cash",
                                              .paymentAccountName = "Cash"}));
          },
          [] { return PurchasingTexts::current().amount; }}},
        {"sold line quantity",
         {[](Writers& w, double v) { await(w.reports.editSoldLine("9", v)); },
          [] { return ServerReportTexts::current().quantity; }}},
        {"purchased line price",
         {[](Writers& w, double v) { await(w.reports.editPurchasedLine("9", 1, v)); },
          [] { return ServerReportTexts::current().unitPrice; }}},
    };
    return cases;
}

} // namespace

class TestWriterBounds : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English)); }

    // `refused` says whether the writer refuses the figure at its edge; a
    // figure it takes may still fail later for another reason (no order, no
    // sign-in), which is not a refusal of the figure.
    void eachWriterRefusesAFigureBeyondItsBound_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("language");
        const auto row = [](const char* writer, const char* what, double value, bool refused,
                            const char* language = "en") {
            QTest::addRow("%s: %s", writer, what) << writer << value << refused << language;
        };
        for (const char* writer : {"asset salvage", "asset salvage, edited"}) {
            row(writer, "Inf", inf, true);
            row(writer, "1e308", 1e308, true);
            row(writer, "-5", -5, true);
            row(writer, "NaN", std::nan(""), true);
        }
        row("asset salvage", "within the price", 1500, false);
        row("asset price", "beyond a trillion", 1e13, true);
        row("asset price", "a trillion", money::largestAmount, false);
        for (const char* writer : {"currency rate", "currency rate, updated"}) {
            row(writer, "Inf", inf, true);
            row(writer, "1e308", 1e308, true);
            row(writer, "-5", -5, true);
            row(writer, "0", 0, true);
            row(writer, "3.75", 3.75, false);
        }
        row("currency rate", "-5, in Arabic", -5, true, "ar");
        row("salary base", "1e308", 1e308, true);
        row("salary base", "-1", -1, true);
        row("salary deductions", "Inf", inf, true);
        row("salary allowances on the largest base", "1e12", money::largestAmount, true);
        row("salary allowances on the largest base", "0.01", 0.01, true);
        row("salary allowances on the largest base", "1e12, in Arabic", money::largestAmount, true,
            "ar");
        row("salary allowances on the largest base", "0", 0, false);
        row("invoice paid amount", "1e308", 1e308, true);
        row("invoice paid amount", "-1", -1, true);
        row("invoice paid amount", "a trillion", money::largestAmount, false);
        row("supplier payment", "1e13", 1e13, true);
        row("supplier payment", "1e308", 1e308, true);
        row("supplier payment", "1e308, in Arabic", 1e308, true, "ar");
        row("sold line quantity", "1e308", 1e308, true);
        row("sold line quantity", "9e15", 9e15, true);
        row("sold line quantity", "the largest stock", 1e9, false);
        row("purchased line price", "1e308", 1e308, true);
        row("purchased line price", "9e15", 9e15, true);
        row("purchased line price", "-1", -1, true);
    }
    void eachWriterRefusesAFigureBeyondItsBound() {
        QFETCH(QString, writer);
        QFETCH(double, value);
        QFETCH(bool, refused);
        QFETCH(QString, language);
        QLocale::setDefault(QLocale(language == "ar" ? QLocale::Arabic : QLocale::English));
        const Case& c = writers()[writer];
        Writers w;
        w.baseline = w.rows();
        try {
            c.write(w, value);
            QVERIFY2(!refused, "the figure was taken");
        } catch (const figure_bounds::FigureRefused& refusal) {
            QVERIFY2(refused, qPrintable(refusal.message()));
            QCOMPARE(refusal.field, c.field());
            QVERIFY2(refusal.message().startsWith(c.field() + QStringLiteral(": ")),
                     qPrintable(refusal.message()));
            QVERIFY2(refusal.message().size() <= c.field().size() + 40,
                     qPrintable(refusal.message()));
            QCOMPARE(w.rows(), w.baseline);
        } catch (const std::exception& other) {
            // Taken at the edge, failing further on for a reason of its own.
            QVERIFY2(!refused, other.what());
        }
    }
};

LUMORA_TEST_MAIN(TestWriterBounds)
#include "tst_writer_bounds.moc"
