// A sale through the checkout sheet against the tenant server on loopback:
// the order placed and its "Order #" message, the cart emptied and the
// checkout reset, the receipt's automatic print, a refusal that keeps the
// cart, and a sheet closed while its order was being placed. Real database
// file, real widgets offscreen, real HTTP to the fake tenant server.

#include "core/utils/formatters.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/checkout_state.h"
#include "features/pos/ui/pos_feature.h"
#include "features/pos/ui/screens/checkout_sheet.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "features/pos/ui/widgets/cart_line_model.h"
#include "features/pos/ui/widgets/cart_panel.h"
#include "features/printing/providers/print_settings_store.h"
#include "features/printing/ui/printing_feature.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"
#include "support/typing.h"

#include <QLabel>
#include <QToolButton>

#include <cmath>

using namespace catalogue_records;

namespace {

const QString placePath = QStringLiteral("/api/v1/pos/place/order");

// One line of a cart: the product's price and tax rate, the quantity sold
// and the discount per unit.
struct SaleLine {
    double price = 0.0;
    double tax = 0.0;
    double quantity = 1.0;
    double discount = 0.0;
};

qint64 cents(double amount) {
    return std::llround(amount * 100);
}

} // namespace

Q_DECLARE_METATYPE(QList<SaleLine>)

class TestCheckoutOrder : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> env;
    std::unique_ptr<AppFixture> fixture;
    std::unique_ptr<PosScreen> screen;
    QPointer<CheckoutSheet> sheet;
    QString cashCustomer;

    PosFeature& pos() { return fixture->feature<PosFeature>(); }
    AppDatabase& db() { return fixture->ctx().database(); }

    QStringList orderIds() {
        return await(db().run([](Session& s) {
            QStringList ids;
            for (const Order& o : s.select(Order::table(), {}))
                ids << o.id;
            return ids;
        }));
    }

    double stock() {
        return await(db().run(
            [](Session& s) { return sqlToReal(s.scalar("SELECT quantity FROM products", {})); }));
    }

    // A cart of two of a product the server knows, and the sheet over it.
    void openSheet() {
        fillCart();
        showSheet();
    }

    // Two of a product the server knows in the cart.
    void fillCart() {
        const QString id = newId();
        auto row = ProductsCompanion::insert(id, "Tea", 50);
        row.serverId = QString("501");
        row.tax = 15;
        row.quantity = 5;
        await(db().insert(db().products(), row));
        const Product tea = *await(db().run([id](Session& s) {
            return s.selectSingle(Product::table(), {.where = "id = ?", .args = {id}});
        }));
        pos().cart().addProduct(tea);
        pos().cart().addProduct(tea);
    }

    // The point of sale and the checkout sheet over the cart as it is.
    void showSheet() {
        screen.reset(pos().makePosScreen());
        screen->resize(1000, 760);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        sheet = pos().openCheckout(screen.get());
        QTRY_COMPARE(pos().checkout().customerId(), std::optional(cashCustomer));
    }

    QString message() { return MessageBar::currentText(screen.get()); }

private slots:
    void init() {
        env = std::make_unique<ApiTestEnvironment>();
        fixture = std::make_unique<AppFixture>(
            "en", nullptr, env->environment, [](AppContextOptions& options) {
                options.connectivitySource = std::make_unique<ScriptedConnectivitySource>();
            });
        fixture->addFeatures();
        awaitTask(fixture->ctx().auth().setAuth(env->tenantDomain(), "token-1"));
        // The server's walk-in customer, as a pull stores it.
        cashCustomer = newId();
        auto contact = ContactsCompanion::insert(cashCustomer, "Cash Customer");
        contact.isCustomer = true;
        contact.serverId = QString("3");
        await(db().insert(db().contacts(), contact));
    }
    void cleanup() {
        if (sheet)
            delete sheet;
        screen.reset();
        fixture.reset();
        env.reset();
    }

    // The server accepts the order: it is written synced, the stock goes
    // down, the cart empties, the checkout starts afresh and the sheet
    // closes with the order's short number.
    void aSaleIsPlaced() {
        env->server.on("POST", placePath,
                       FakeResponse::json(201, JsonObject{{"data", JsonObject{{"id", 77}}}}));
        openSheet();
        pos().checkout().setCouponCode("WELCOME");
        sheet->methodButton(PaymentMethod::card)->click();
        sheet->placeOrderButton()->click();
        QTRY_VERIFY(!sheet);
        const QStringList ids = orderIds();
        QCOMPARE(ids.size(), 1);
        QCOMPARE(message(), "Order #" + ids.first().left(8).toUpper());
        QVERIFY(pos().cart().state().isEmpty());
        QTRY_VERIFY(!pos().checkout().isPlacingOrder());
        QCOMPARE(pos().checkout().paymentMethod(), PaymentMethod::cash);
        QCOMPARE(pos().checkout().couponCode(), QString());
        QCOMPARE(pos().checkout().customerId(), std::optional(cashCustomer));
        QCOMPARE(stock(), 3.0);
        const QList<RecordedRequest> sent = env->server.requestsTo(placePath);
        QCOMPARE(sent.size(), 1);
        const JsonValue body = sent.first().json();
        QCOMPARE(body["payment_method"].toString(), QString("card"));
        QCOMPARE(body["coupon_code"].toString(), QString("WELCOME"));
        QCOMPARE(body["paid_amount"].toDouble(), 115.0);
        QCOMPARE(body["cart"].toArray().value(0)["id"].toString(), QString("501"));
    }

    // Two accounts hold the main cash role (a role moved on another till,
    // pulled before the server took it off the first): the sheet shows the
    // active one of the lowest code, and the sale is placed with its cash
    // going there, the body naming that account.
    void twoMainCashAccountsStillSell() {
        env->server.on("POST", placePath,
                       FakeResponse::json(201, JsonObject{{"data", JsonObject{{"id", 78}}}}));
        const auto account = [this](const QString& code, const QString& role,
                                    const QString& serverId) {
            auto row =
                AccountsCompanion::insert(newId(), code, "Account " + code, "asset", "debit");
            row.defaultFor = role;
            row.serverId = serverId;
            await(db().insert(db().accounts(), row));
        };
        account("1112", "main_cash", "12");
        account("1111", "main_cash", "11");
        account("41", "sales_revenue", "41");
        openSheet();
        auto* code = sheet->findChild<QLabel*>("cashAccountCode");
        QTRY_COMPARE(code->text(), QString("1111"));
        sheet->placeOrderButton()->click();
        QTRY_VERIFY(!sheet);
        QCOMPARE(orderIds().size(), 1);
        QCOMPARE(message(), "Order #" + orderIds().first().left(8).toUpper());
        QCOMPARE(env->server.requestsTo(placePath).first().json()["type"].toInteger(), 11);
        QCOMPARE(await(db().run([](Session& s) {
                     return sqlToText(
                         s.scalar("SELECT a.code FROM voucher_items i JOIN accounts a ON "
                                  "a.id = i.account_id WHERE i.debit > 0",
                                  {}));
                 })),
                 QString("1111"));
    }

    // Carts of many lines, discounts, taxes and fractional quantities: the
    // grand total shown, the paid amount the sheet fills in, the change of
    // a received amount, the stored order and its lines, the receipt
    // voucher and the request body all agree to the cent, each line rounded
    // once and the totals their sums.
    void moneyAgreesToTheCent_data() {
        QTest::addColumn<QList<SaleLine>>("lines");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("totalTax");
        QTest::newRow("a tax on the half cent")
            << QList<SaleLine>{{.price = 6.5, .tax = 15}} << 7.48 << 0.98;
        QTest::newRow("three half-cent taxes") << QList<SaleLine>{{.price = 0.1, .tax = 5},
                                                                  {.price = 0.1, .tax = 5},
                                                                  {.price = 0.1, .tax = 5}}
                                               << 0.33 << 0.03;
        QTest::newRow("discounted pair")
            << QList<SaleLine>{{.price = 12, .tax = 10, .quantity = 2, .discount = 2}} << 22.0
            << 2.0;
        QTest::newRow("half a unit")
            << QList<SaleLine>{{.price = 1.25, .tax = 15, .quantity = 0.5}} << 0.72 << 0.09;
        QTest::newRow("four lines")
            << QList<SaleLine>{{.price = 19.99, .tax = 15, .quantity = 3},
                               {.price = 4.35, .tax = 5, .quantity = 7, .discount = 0.15},
                               {.price = 0.99, .tax = 15, .quantity = 13},
                               {.price = 101.01, .tax = 0, .quantity = 1}}
            << 215.65 << 12.4;
    }
    void moneyAgreesToTheCent() {
        QFETCH(QList<SaleLine>, lines);
        QFETCH(double, grandTotal);
        QFETCH(double, totalTax);
        env->server.on("POST", placePath, FakeResponse::json(201, JsonObject{{"id", 90}}));
        // The server's accounts, as a pull stores them.
        for (const auto& [id, role, serverId] : {std::tuple{"a-cash", "main_cash", "11"},
                                                 std::tuple{"a-revenue", "sales_revenue", "41"}}) {
            auto account = AccountsCompanion::insert(id, id, id, "asset", "debit");
            account.defaultFor = QString(role);
            account.serverId = QString(serverId);
            await(db().insert(db().accounts(), account));
        }
        int serverId = 700;
        for (const SaleLine& line : lines) {
            const QString id = newId();
            auto row = ProductsCompanion::insert(id, "Item " + id.left(4), line.price);
            row.serverId = QString::number(++serverId);
            row.tax = line.tax;
            row.quantity = 100;
            await(db().insert(db().products(), row));
            pos().cart().addProduct(*await(db().run([id](Session& s) {
                return s.selectSingle(Product::table(), {.where = "id = ?", .args = {id}});
            })));
            pos().cart().updateQuantity(id, line.quantity);
            pos().cart().updateItemDiscount(id, line.discount);
        }
        showSheet();
        const QString shown = Formatters::amount(grandTotal);
        QCOMPARE(sheet->findChild<QLabel*>("summaryGrandTotal")->text(), shown);
        QCOMPARE(sheet->paidField()->text(), QString::number(grandTotal, 'f', 2));
        retypeLine(sheet->receivedField()->lineEdit(), "500");
        QCOMPARE(sheet->changeLabel()->text(), Formatters::amount(500 - grandTotal));
        QCOMPARE(sheet->remainingLabel()->text(), Formatters::amount(0));

        sheet->placeOrderButton()->click();
        QTRY_VERIFY(!sheet);
        const Order order =
            *await(db().run([](Session& s) { return s.selectSingle(Order::table(), {}); }));
        QCOMPARE(order.orderAmount, grandTotal);
        QCOMPARE(order.paidAmount, grandTotal);
        QCOMPARE(order.totalTax, totalTax);
        // The stored lines add up to the order.
        qint64 lineTaxes = 0;
        qint64 lineTotals = 0;
        for (const OrderItem& item : await(db().select(db().orderItems(), {}))) {
            lineTaxes += cents(item.tax);
            lineTotals +=
                cents(item.price * item.quantity) - cents(item.discount) + cents(item.tax);
        }
        QCOMPARE(lineTaxes, cents(totalTax));
        QCOMPARE(lineTotals, cents(grandTotal));
        // The voucher posts the whole sale as paid.
        double debit = 0;
        double credit = 0;
        for (const VoucherItem& item : await(db().select(db().voucherItems(), {}))) {
            debit += item.debit;
            credit += item.credit;
        }
        QCOMPARE(debit, grandTotal);
        QCOMPARE(credit, grandTotal);
        // The server, adding up the request's lines, finds the same total.
        const JsonValue body = env->server.requestsTo(placePath).first().json();
        QCOMPARE(body["paid_amount"].toDouble(), grandTotal);
        qint64 sent = 0;
        for (const JsonValue& line : body["cart"].toArray())
            sent += cents(line["price"].toDouble() * line["quantity"].toDouble()) -
                    cents(line["discount"].toDouble()) + cents(line["tax"].toDouble());
        QCOMPARE(sent, cents(grandTotal));
    }

    // A refusal by the server leaves the cart, the choices and the stock,
    // and writes no order.
    void aRefusedSaleKeepsTheCart() {
        env->server.on("POST", placePath,
                       FakeResponse::json(422, JsonObject{{"message", "Till closed"}}));
        openSheet();
        sheet->placeOrderButton()->click();
        QTRY_COMPARE(message(), QString("Error: Server rejected order (422): Till closed"));
        QTRY_VERIFY(!pos().checkout().isPlacingOrder());
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(pos().cart().state().itemCount(), 2.0);
        QCOMPARE(pos().checkout().paidAmount(), 115.0);
        QVERIFY(orderIds().isEmpty());
        QCOMPARE(stock(), 5.0);
    }

    // On a narrow screen the cart opens as a sheet and the checkout over it:
    // a placed sale closes both, the empty cart with it; a refused one keeps
    // both open over the cart kept.
    void theCartSheetGoesWithAPlacedSale_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("placed") << 201;
        QTest::newRow("refused") << 422;
    }
    void theCartSheetGoesWithAPlacedSale() {
        QFETCH(int, answer);
        env->server.on("POST", placePath,
                       answer == 201
                           ? FakeResponse::json(201, JsonObject{{"data", JsonObject{{"id", 77}}}})
                           : FakeResponse::json(422, JsonObject{{"message", "Till closed"}}));
        fillCart();
        screen.reset(pos().makePosScreen());
        screen->resize(500, 760);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        QVERIFY(!screen->isWide());
        screen->cartButton()->click();
        QPointer<LBottomSheet> cartSheet = screen->findChild<LBottomSheet*>("cartSheet");
        QVERIFY(cartSheet && cartSheet->isVisible());
        screen->cartPanel()->checkoutButton()->click();
        sheet = screen->findChild<CheckoutSheet*>("checkoutSheet");
        QVERIFY(sheet);
        QTRY_COMPARE(pos().checkout().customerId(), std::optional(cashCustomer));
        sheet->placeOrderButton()->click();
        QTRY_VERIFY(!pos().checkout().isPlacingOrder());
        if (answer == 201) {
            QCOMPARE(orderIds().size(), 1);
            QTRY_VERIFY(!sheet);
            QTRY_VERIFY(!cartSheet);
            QVERIFY(!screen->cartPanel());
        } else {
            QTRY_COMPARE(message(), QString("Error: Server rejected order (422): Till closed"));
            QVERIFY(sheet && sheet->isVisible());
            QVERIFY(cartSheet && cartSheet->isVisible());
            QCOMPARE(screen->cartPanel()->model().rowCount(), 1);
        }
    }

    // Closed before its order was placed, the sheet says nothing; the cart
    // still empties and the checkout resets, so it cannot be sold twice.
    void aSheetClosedMeanwhileStillClearsTheCart() {
        env->server.on("POST", placePath, FakeResponse::json(201, JsonObject{{"order_id", 8}}));
        openSheet();
        sheet->placeOrderButton()->click();
        sheet->dismiss();
        QTRY_COMPARE(orderIds().size(), 1);
        QTRY_VERIFY(pos().cart().state().isEmpty());
        QTRY_VERIFY(!pos().checkout().isPlacingOrder());
        QCOMPARE(pos().checkout().paidAmount(), 0.0);
        QVERIFY(message().isEmpty());
    }

    // The till cannot write the sale (its disk is full): nothing goes to the
    // server, and the cashier sees the error with the cart kept. Once space
    // is freed, Place Order writes the sale and the server holds it once.
    void aSaleTheTillCouldNotWriteIsPlacedOnce() {
        FakeSyncServer server(env->server);
        // A big sale: its lines need pages that the full disk does not have.
        for (int i = 0; i < 40; ++i) {
            const QString id = newId();
            auto row = ProductsCompanion::insert(id, "Item " + QString::number(i), 10);
            row.serverId = QString::number(600 + i);
            row.quantity = 5;
            await(db().insert(db().products(), row));
            pos().cart().addProduct(*await(db().run([id](Session& s) {
                return s.selectSingle(Product::table(), {.where = "id = ?", .args = {id}});
            })));
        }
        showSheet();
        // The file may not grow: no free page is left in it.
        const qint64 freePages = await(db().run([](Session& s) {
            const qint64 pages = sqlToInteger(s.scalar("PRAGMA page_count", {}));
            s.customStatement(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
            return sqlToInteger(s.scalar("PRAGMA freelist_count", {}));
        }));
        QCOMPARE(freePages, 0);

        sheet->placeOrderButton()->click();
        QTRY_COMPARE(message(), QString("Error: database or disk is full"));
        QTRY_VERIFY(!pos().checkout().isPlacingOrder());
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(orderIds().isEmpty());
        QCOMPARE(pos().cart().state().items.size(), 40);
        QVERIFY(server.applied().isEmpty());

        await(db().run([](Session& s) {
            s.customStatement(QStringLiteral("PRAGMA max_page_count = 1073741823"));
        }));
        sheet->placeOrderButton()->click();
        QTRY_VERIFY(!sheet);
        const QStringList ids = orderIds();
        QCOMPARE(ids.size(), 1);
        const QList<RecordedRequest> sent = env->server.requestsTo(placePath);
        QCOMPARE(sent.size(), 1);
        QVERIFY(!sent[0].header("Idempotency-Key").isEmpty());
        int held = 0;
        for (const auto& applied : server.applied())
            held += applied.path == QStringLiteral("/pos/place/order") ? 1 : 0;
        QCOMPARE(held, 1);
        const std::optional<Order> order =
            await(db().run([](Session& s) { return s.selectSingle(Order::table(), {}); }));
        QCOMPARE(order->serverId, QString::number(server.applied().first().serverId));
        QVERIFY(order->synced);
        QVERIFY(pos().cart().state().isEmpty());
    }

    // With automatic printing on and the thermal printer (the default
    // type), the sale stands and the print failure is said.
    void automaticPrintingFollowsTheSale() {
        env->server.on("POST", placePath, FakeResponse::json(201, JsonObject{{"id", 9}}));
        fixture->feature<PrintingFeature>().settings().toggleAutoPrint();
        openSheet();
        sheet->placeOrderButton()->click();
        QTRY_COMPARE(message(), QString("Print failed: Not connected to a printer"));
        QCOMPARE(orderIds().size(), 1);
        QVERIFY(pos().cart().state().isEmpty());
    }
};

LUMORA_TEST_MAIN(TestCheckoutOrder)
#include "tst_checkout_order.moc"
