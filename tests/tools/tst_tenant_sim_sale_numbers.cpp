// One sale, one number. A sale made on till A against the tenant simulator
// is pulled by till B, each till with its own database file. On both it is
// found by the number its receipt printed and by its server id, and every
// screen and paper that names it names it by that number.

#include "core/api/tenant_http_client.h"
#include "core/sync/data_sync_service.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/preferences.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/orders/providers/order_list_filter.h"
#include "features/orders/providers/order_list_notifier.h"
#include "features/orders/ui/orders_feature.h"
#include "features/orders/ui/screens/order_detail_screen.h"
#include "features/orders/ui/screens/order_list_screen.h"
#include "features/orders/ui/screens/refund_screen.h"
#include "features/orders/ui/widgets/order_card_delegate.h"
#include "features/pos/data/checkout_lookups.h"
#include "features/pos/data/order_service.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/providers/cart_receipt.h"
#include "features/pos/providers/checkout_placement.h"
#include "features/pos/ui/pos_texts.h"
#include "features/returns/ui/returns_feature.h"
#include "features/returns/ui/screens/create_return_screen.h"
#include "features/returns/ui/widgets/return_picker_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_search_bar.h"
#include "simulator_process.h"
#include "simulator_till_client.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/test_main.h"

#include <QJsonArray>
#include <QListWidget>
#include <QSignalSpy>

namespace {

// The simulator is started with it and signIn must send the same one.
const QString password = QStringLiteral("pw-123456");

// A till's application over its own database file, as a restart opens it:
// its features, its screens, offline.
struct TillApp {
    // Owns the features the two pointers below borrow, so they are valid as long as this TillApp
    // lives.
    AppFixture app;
    OrdersFeature* orders = nullptr;
    ReturnsFeature* returns = nullptr;

    // The path puts the database in a named file instead of one of the fixture's choosing, so a
    // later TillApp on the same path finds what an earlier one stored. The features are looked up
    // after addFeatures, since they do not exist before it.
    explicit TillApp(const QString& databasePath)
        : app(QStringLiteral("en"), {}, std::nullopt,
              [databasePath](AppContextOptions& options) { options.databasePath = databasePath; }) {
        app.holdAdministratorProfile();
        app.addFeatures();
        orders = &app.feature<OrdersFeature>();
        returns = &app.feature<ReturnsFeature>();
    }
    AppDatabase& db() { return app.ctx().database(); }

    // Waits for the database and hands back one value as text, which lets ids be compared with the
    // server's without regard to their column type.
    QString scalar(const QString& sql, const SqlArgs& args = {}) {
        return sqlToText(await(db().run([sql, args](Session& s) { return s.scalar(sql, args); })));
    }
};

// What a list or picker found: the local ids, in its order.
QStringList idsOf(const QList<OrderListRow>& rows) {
    // The order list wraps each order in a row, while the return picker gives plain orders. The
    // two overloads bring both to the same list of ids, so one expectation serves both searches.
    QStringList ids;
    for (const OrderListRow& row : rows)
        ids << row.order.id;
    return ids;
}

QStringList idsOf(const QList<Order>& orders) {
    QStringList ids;
    for (const Order& order : orders)
        ids << order.id;
    return ids;
}

} // namespace

// initTestCase does all the selling and pulling and leaves two database files and four strings
// behind. The test functions then open a till's file anew, as after a restart, and look for the
// sale there. They make no sale of their own, so they do not depend on each other's order.
class TestTenantSimSaleNumbers : public QObject {
    Q_OBJECT

    SimulatorProcess simulator;
    // Signed in before a till's client is made, because tenantClient passes its token on.
    std::unique_ptr<SimulatorClient> http;
    QNetworkAccessManager network;
    // Holds a.db and b.db for the whole run and removes them with the test object.
    QTemporaryDir tills;
    // The sale: the number its receipt printed, its server id, and what the
    // till that made it showed at the sale.
    QString number;
    // The one id of the sale that both tills share; it leads to the local id on either.
    QString serverId;
    QString saleMessage;
    QString saleReceipt;

    // The two tills sign in with the same token and differ to the server by device id.
    std::shared_ptr<TenantHttpClient> tenantClient(const QString& deviceId) {
        return simulatorTillClient(simulator, network, http->token, deviceId);
    }

    QString pathOf(const QString& till) const {
        return tills.filePath(till + QStringLiteral(".db"));
    }

    // The till's local id of the sale.
    static QString saleId(TillApp& till, const QString& serverId) {
        // Must be asked of the till in hand: the same sale has another local id on A than on B.
        // Gives empty text when the till does not hold the sale.
        return till.scalar(QStringLiteral("SELECT id FROM orders WHERE server_id = ?"), {serverId});
    }

private slots:
    // The order matters: the server's goods, then the sale on A, then the pull on B. The number
    // and server id kept here are what the data functions and tests work with, and Qt Test runs
    // this function before them.
    void initTestCase() {
        QVERIFY(simulator.start(password));
        http = std::make_unique<SimulatorClient>(simulator);
        QVERIFY(http->signIn("admin@demo.test", password));
        // Ends as the last product that has no variants and is no service, so that its stock is
        // one plain quantity and the cart needs no size. It stays 0 if the server lists none,
        // which the check below catches.
        qint64 teaServer = 0;
        for (const auto& product :
             http->get("/product/list", {{"limit", "500"}}).json().value("products").toArray())
            if (!product.toObject().value("has_variants").toBool() &&
                product.toObject().value("item_type").toString() != "service")
                teaServer = product.toObject().value("id").toInteger();
        QVERIFY(teaServer > 0);
        // Raises the server's stock well above the two that will be sold, so that the sale cannot
        // fail for want of goods.
        QCOMPARE(
            http->send("POST", "/product/update", {{"id", teaServer}, {"quantity", 1000}}).status,
            200);

        // Till A sells two teas, sent to the server at the sale.
        QString madeUnder;
        {
            // The inner block closes till A's application before the tests open the same file
            // again; what must outlive it is copied to variables outside.
            TillApp a(pathOf("a"));
            // Written straight into till A's database with the server's id, so no pull is needed
            // before the sale can name goods the server knows.
            const QString tea = catalogue_records::product(
                a.db(), {.name = "Tea", .serverId = QString::number(teaServer), .quantity = 100});
            const auto client =
                tenantClient(QStringLiteral("5a1e0000-0000-4000-8000-00000000a001"));
            // Given no client and reported offline: the order service alone does the sending here.
            VoucherRepository vouchers(
                a.db(), [] { return std::shared_ptr<HttpClient>(); }, [] { return false; });
            // Has a client and reports itself online, so the sale goes to the server while it is
            // being placed and its server id can be read directly afterwards.
            OrderService sales(
                a.db(), vouchers, [client] { return client; }, [] { return true; });
            CheckoutLookups lookups(a.db());
            CheckoutState checkout(lookups);
            CartNotifier cart;
            const auto product = await(a.db().run([tea](Session& s) {
                return s.selectSingle(Product::table(), {.where = "id = ?", .args = {tea}});
            }));
            // Added twice on purpose: two pieces are sold through the cart as two taps would do
            // it.
            cart.addProduct(*product);
            cart.addProduct(*product);
            // The sale takes the checkout's own path. placeCheckout calls the lambda with the cart
            // and the amount paid, and the lambda stores and sends the order.
            const PlacedSale sale = await(
                placeCheckout(cart, checkout, a.db(), [&](const CartState& sold, double paid) {
                    return sales.placeOrder(sold, OrderChoices{}, paid);
                }));
            madeUnder = sale.orderId;
            // What the checkout shows and prints at the end of the sale.
            saleMessage = PosTexts::english().orderNumber + sale.shortNumber();
            // Built from the cart as sold and the order's id, as at the end of a checkout, and
            // kept to be compared with the number later.
            saleReceipt = cartReceipt(sale.cart, CartSale{.orderId = sale.orderId},
                                      ReceiptSettings{}, ReceiptLabels::english())
                              .orderNumber;
            serverId = a.scalar("SELECT server_id FROM orders WHERE id = ?", {madeUnder});
        }
        // Empty if the sale did not reach the server; till B could then never pull it.
        QVERIFY(!serverId.isEmpty());
        // The first eight characters of the id it was made under.
        number = madeUnder.left(8).toUpper();

        // Till B pulls the orders, the demo shop's and A's sale among them.
        TillApp b(pathOf("b"));
        // Till B pulls orders and not products, so it is given the tea under the same server id
        // for the sale's line to refer to.
        catalogue_records::product(
            b.db(), {.name = "Tea", .serverId = QString::number(teaServer), .quantity = 100});
        // An empty folder means no time of an earlier pull is on record for till B.
        QTemporaryDir folder;
        DataSyncService pull(tenantClient(QStringLiteral("5a1e0000-0000-4000-8000-00000000b002")),
                             b.db(), SyncTimestamps(Preferences(folder.filePath("pulls.ini"))));
        awaitTask(pull.syncOrders());
        // Stored under an id of its own there.
        const QString onB = saleId(b, serverId);
        // The second check gives the rest its meaning. Because B's local id differs from A's, a
        // screen on B that shortened its own id would show a number the receipt never had, and the
        // tests would notice.
        QVERIFY(!onB.isEmpty());
        QVERIFY(onB != madeUnder);
    }

    // At the sale: the message and the receipt; and the server's report of
    // the goods sold names the sale alike.
    void theSaleIsToldItsNumber() {
        // The message carries the "#" and the receipt's field the bare number.
        QCOMPARE(saleMessage, "Order #" + number);
        QCOMPARE(saleReceipt, number);
        // Collects the report's rows for this sale. The sale has one product, so one row is
        // expected; none, or a second one, fails. The report gives order_id as a number, hence the
        // change to text before comparing.
        QStringList reported;
        for (const auto& value : http->get("/report/sold-goods", {}).json().value("data").toArray())
            if (QString::number(value.toObject().value("order_id").toInteger()) == serverId)
                reported << value.toObject().value("order_number").toString();
        QCOMPARE(reported, QStringList{number});
    }

    // The order search and "Load from Order" find the sale on either till by
    // its number as printed, a part of it in lower case, and its server id;
    // the number, printed on the receipt, finds no other order.
    void foundByItsReceiptNumber_data() {
        QTest::addColumn<QString>("till");
        QTest::addColumn<QString>("kind");
        // Two tills and three ways of searching make six rows.
        for (const char* till : {"a", "b"})
            for (const char* kind : {"as printed", "part, lower case", "server id"})
                QTest::addRow("%s, %s", till, kind) << QString(till) << QString(kind);
    }
    void foundByItsReceiptNumber() {
        QFETCH(QString, till);
        QFETCH(QString, kind);
        // With the number 3FA9C1D2 the searches are "#3FA9C1D2" and "fa9c1d", the latter being six
        // characters from the second on. The first shows that the "#" is no hindrance, the second
        // that neither case nor a missing start is.
        const QString search = kind == "as printed"         ? "#" + number
                               : kind == "part, lower case" ? number.mid(1, 6).toLower()
                                                            : serverId;
        TillApp app(pathOf(till));
        const QString id = saleId(app, serverId);
        OrderRepository& orders = app.orders->repository();
        // The same text goes to the order list's search and to the one behind the return picker,
        // so the two cannot come to differ unnoticed.
        const QStringList listed = idsOf(await(orders.getRows({.search = search}, {}, 50)));
        const QStringList picked =
            idsOf(await(app.returns->repository().completedOrders(50, search)));
        // A server id is a short number that may turn up in other orders too, so the sale merely
        // has to be among those found. For the number, and a part of it, the sale must be the sole
        // result.
        if (kind == "server id") {
            QVERIFY2(listed.contains(id), qPrintable(listed.join(", ")));
            QVERIFY2(picked.contains(id), qPrintable(picked.join(", ")));
        } else {
            QCOMPARE(listed, QStringList{id});
            QCOMPARE(picked, QStringList{id});
        }
    }

    // Every screen and paper that names the sale, on either till.
    void everyScreenShowsIt_data() {
        QTest::addColumn<QString>("till");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("expected");
        // Seven places on two tills make 14 rows. The wording around the number differs by place,
        // so each row carries the full text it expects. `number` is already set, as initTestCase
        // has run by now.
        for (const char* till : {"a", "b"}) {
            QTest::addRow("%s, order list row", till) << QString(till) << "list row"
                                                      << "#" + number;
            QTest::addRow("%s, order card", till) << QString(till) << "card"
                                                  << "#" + number;
            QTest::addRow("%s, order detail title", till) << QString(till) << "detail title"
                                                          << "Order #" + number;
            QTest::addRow("%s, order detail header", till) << QString(till) << "detail header"
                                                           << "Order #" + number;
            QTest::addRow("%s, reprint", till) << QString(till) << "reprint" << number;
            QTest::addRow("%s, refund", till) << QString(till) << "refund"
                                              << "Order #" + number;
            QTest::addRow("%s, return picker", till) << QString(till) << "return picker"
                                                     << "Orders #" + number;
        }
    }
    void everyScreenShowsIt() {
        QFETCH(QString, till);
        QFETCH(QString, screen);
        QFETCH(QString, expected);
        TillApp app(pathOf(till));
        // On till B this is not the id the number was taken from, so the screens opened with it
        // have to find the number elsewhere.
        const QString id = saleId(app, serverId);
        QString shown;
        if (screen == "list row" || screen == "card") {
            std::unique_ptr<OrderListScreen> list(app.orders->makeOrderListScreen());
            list->resize(800, 700);
            list->show();
            // Narrows the list to the sale, so that its first row is the one to read on either
            // till, B's pulled demo orders included.
            app.orders->listFilter().setSearch(number);
            // The rows arrive after the filter changes, not during the call, so the test waits for
            // them before it reads the first.
            QTRY_COMPARE(list->list().rows().size(), qsizetype(1));
            if (screen == "card") {
                // A card is painted by its delegate and has no label to read, so the content the
                // delegate works from is read instead.
                shown = OrderCardDelegate::contentOf(list->list().rows().first(), Qt::LeftToRight)
                            .number;
            } else {
                auto* view = list->findChild<QListView*>("orderList");
                // The row's text goes on after the number; the part up to the first space is the
                // number with its "#".
                shown = view->model()->index(0, 0).data().toString().section(' ', 0, 0);
            }
        } else if (screen.startsWith("detail") || screen == "reprint") {
            std::unique_ptr<OrderDetailScreen> detail(app.orders->makeOrderDetailScreen(id));
            // Has to watch before the screen is shown, or a load that ends early would be missed.
            QSignalSpy loaded(detail.get(), &OrderDetailScreen::loaded);
            detail->resize(800, 900);
            detail->show();
            // wait() sees just signals still to come, so a load that has already ended is looked
            // for first; otherwise the test would wait in vain for a second one.
            QVERIFY(!loaded.isEmpty() || loaded.wait());
            // A reprint takes its number from the receipt's data, where it stands without "#" or
            // any word before it.
            if (screen == "reprint")
                shown = detail->receiptData()->orderNumber;
            else
                shown = detail
                            ->findChild<QLabel*>(screen == "detail title" ? "orderTitle"
                                                                          : "headerNumber")
                            ->text();
        } else if (screen == "refund") {
            std::unique_ptr<RefundScreen> refund(app.orders->makeRefundScreen(id));
            QSignalSpy loaded(refund.get(), &RefundScreen::loaded);
            refund->resize(800, 900);
            refund->show();
            QVERIFY(!loaded.isEmpty() || loaded.wait());
            const QStringList texts = visibleTexts(refund.get());
            // The number is looked for among all visible texts. If it is not there, everything the
            // screen showed goes into the comparison, so the failure message tells what was seen.
            shown = texts.contains(expected) ? expected : texts.join(" | ");
        } else {
            // Becomes the form's parent and destroys it at the end of the block, which is why the
            // form is held by a plain pointer, unlike the screens above.
            QWidget window;
            app.app.router().go("/returns/sales");
            // Brings the router to the create screen's place above the returns list before the
            // form is made, as when a user opens it from there.
            app.app.router().push("/returns/sales/create");
            auto* form = app.returns->makeCreateScreen(ReturnKind::sales);
            form->setParent(&window);
            window.resize(900, 1100);
            window.show();
            form->findChild<LButton*>("loadFromOrderButton")->click();
            // The picker opens some time after the click, and openPicker() gives null until then.
            QTRY_VERIFY(form->openPicker());
            ReturnPickerSheet* picker = form->openPicker();
            // Typed key by key into the search field with its "#", as someone would copy it from
            // the receipt, so the field's own handling is tested along with the search.
            QTest::keyClicks(picker->searchField(), "#" + number);
            // The list shrinks to the sale once the search has run; reading item 0 sooner could
            // give another order's text.
            QTRY_COMPARE(picker->list()->count(), 1);
            shown = picker->list()->item(0)->text();
        }
        QCOMPARE(shown, expected);
    }
};

LUMORA_TEST_MAIN(TestTenantSimSaleNumbers)
#include "tst_tenant_sim_sale_numbers.moc"
