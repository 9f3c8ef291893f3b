// Every document writer refuses a document naming a record the server
// deleted (a deletion pull removed it here), over a real file: one table of
// (writer, the record gone). Its change could never be sent, so the writer
// refuses it with the text naming the record in the language in force, and
// stores and queues nothing.

#include "core/data/repository_support.h"
#include "core/utils/clock.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/salary_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/pos/data/order_service.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/data/supplier_payment_repository.h"
#include "features/returns/data/return_repository.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QUuid>

#include <functional>

namespace {

// A fixed moment, used for the clock as well as the documents' dates, so that the results don't
// depend on the day of the run.
const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The writers over one file, offline, with the records a document names and
// one sale of two teas to refund or return.
struct Writers {
    // The order of these members matters, as C++ initialises them in the order declared. The
    // database needs the file, the sales and the payments need the vouchers, and the records
    // further down are inserted by their own initialisers, so they need the open database. The
    // sale comes last because it names both the tea and Huda.
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    Clock clock{[] { return now; }};
    // Hands out a null client, so a writer that asks for one gets no connection to send through.
    const std::function<std::shared_ptr<HttpClient>()> noClient = [] {
        return std::shared_ptr<HttpClient>();
    };
    const std::function<bool()> offline = [] { return false; };
    VoucherRepository vouchers{db, noClient, offline};
    OrderService sales{db, vouchers, noClient, offline};
    RefundRepository refunds{db};
    ReturnRepository returns{db, noClient, offline, clock};
    SupplierPaymentRepository payments{db, vouchers};
    PurchaseOrderRepository purchases{db, noClient, offline};
    SalaryRepository salaries{db, clock};
    AttendanceRepository attendance{db, clock};

    // Like the other records here, the tea has a server id, which makes it a record the server
    // knows. A stock of 50 is ample for the quantities the writers use.
    QString tea = catalogue_records::product(
        db, {.name = "Tea", .serverId = QStringLiteral("11"), .quantity = 50});
    QString huda = contact("Huda", false);
    QString noor = contact("Noor", false);
    QString amal = contact("Amal", true);
    // The last argument makes the account the default for a role, so that it can be found by its
    // role as well as by its id.
    QString cash = account("1110", "Cash", "asset", "debit", "main_cash");
    QString revenue = account("4100", "Sales Revenue", "revenue", "credit", "sales_revenue");
    QString payables = account("2100", "Payables", "liability", "credit", "accounts_payable");
    QString sale = soldTeas();

    QString contact(const QString& name, bool employee) {
        const QString id = newId();
        auto row = ContactsCompanion::insert(id, name);
        // Gives a number from 100 to 1099: a hash of 123456 leaves 456, which becomes "556".
        row.serverId = QString::number(qHash(id) % 1000 + 100);
        row.isEmployee = employee;
        await(db.insert(db.contacts(), row));
        return id;
    }
    QString account(const QString& code, const QString& name, const QString& type,
                    const QString& nature, const QString& role) {
        const QString id = newId();
        auto row = AccountsCompanion::insert(id, code, name, type, nature);
        // The account's code serves as its server id too, "1110" for the cash.
        row.serverId = code;
        row.defaultFor = role;
        await(db.insert(db.accounts(), row));
        return id;
    }
    // Inserts the order and its line directly, not through the order service, both in one
    // transaction. The total of 10 is the line's two teas at 5.
    QString soldTeas() {
        const QString id = newId();
        await(db.transaction([&](Session& s) {
            auto row = OrdersCompanion::insert(id, 10);
            row.orderStatus = QStringLiteral("completed");
            row.customerId = huda;
            row.serverId = QStringLiteral("501");
            row.createdAt = now;
            s.insert(Order::table(), row);
            s.insert(OrderItem::table(),
                     OrderItemsCompanion::insert(newId(), id, tea, "Tea", 2, 5));
        }));
        return id;
    }

    // Deletes the row itself, leaving behind whatever names it. The table's name is put into the
    // text because SQL can't bind one; the id is bound. The last argument names the table changed.
    void remove(const QString& table, const QString& id) {
        await(db.run([&](Session& s) {
            s.customUpdate(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table), {id}, {table});
        }));
    }

    // Every row of the tables the writers write, the queue's among them,
    // and the stock they move.
    QString footprint() {
        // Reduces the state to one string, the row counts followed by the total stock, so that two
        // moments can be compared at once. It notices rows added or removed and stock moved, but
        // not an edit to a row's other columns.
        return await(db.run([](Session& s) {
            QStringList counts;
            for (const char* table :
                 {"orders", "order_items", "vouchers", "voucher_items", "sales_returns",
                  "sales_return_items", "purchase_returns", "purchase_return_items",
                  "purchase_orders", "purchase_order_items", "employee_salaries", "attendances",
                  "sync_queue"})
                counts.append(
                    sqlToText(s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table))));
            // SQLite's TOTAL gives 0.0 over no rows where SUM gives null. That matters once the
            // tea, the one product the fixture adds, has been deleted.
            counts.append(
                sqlToText(s.scalar(QStringLiteral("SELECT TOTAL(quantity) FROM products"))));
            return counts.join(QLatin1Char(' '));
        }));
    }

    // One of the two teas sold, at the price it was sold for. It names no order; the sales return
    // adds that itself.
    ReturnItemInput teaBack() const {
        return {.productId = tea, .productName = "Tea", .quantity = 1, .unitPrice = 5};
    }
};

// A writer's document naming the records of the fixture.
using Write = std::function<void(Writers&)>;

// The keys are the writer names used in the test rows. Looking up a name not listed here gives an
// empty function, which throws when called, so a new row needs a matching key.
const QHash<QString, Write>& writers() {
    static const QHash<QString, Write> table{
        {"sale",
         [](Writers& w) {
             CartState cart;
             cart.items.append(
                 {.productId = w.tea, .name = "Tea", .price = 5, .quantity = 1, .basePrice = 5});
             await(w.sales.placeOrder(cart, {.customerId = w.huda}, 5));
         }},
        {"refund",
         [](Writers& w) {
             // Refunds one tea of the two on the sale, so the quantity is within what was sold.
             await(w.refunds.processRefund(
                 w.sale,
                 {{.productId = w.tea, .productName = "Tea", .quantity = 1, .unitPrice = 5}},
                 RefundReason::defective, std::nullopt));
         }},
        {"sales return",
         [](Writers& w) {
             ReturnItemInput line = w.teaBack();
             // Ties the line to the fixture's sale, where the purchase return sends the same line
             // without an order.
             line.orderId = w.sale;
             await(w.returns.createSalesReturn(w.huda, {line}, {}, {}, "cash", now));
         }},
        {"purchase return",
         [](Writers& w) {
             await(w.returns.createPurchaseReturn(w.noor, {w.teaBack()}, {}, {}, now));
         }},
        {"voucher",
         [](Writers& w) {
             // Debit and credit are both 9, so the voucher balances. It names accounts and a
             // contact, which lets one writer serve both the account and the contact cases.
             await(w.vouchers.create(
                 "Rent",
                 {{.accountId = w.cash, .accountName = "Cash", .debit = 9},
                  {.accountId = w.revenue, .accountName = "Sales Revenue", .credit = 9}},
                 "RV", now, w.huda));
         }},
        {"supplier payment",
         [](Writers& w) {
             await(w.payments.createPayment({.supplierId = w.noor,
                                             .amount = 9,
                                             .date = now,
                                             .paymentAccountId = w.cash,
                                             .paymentAccountName = "Cash"}));
         }},
        {"purchase order",
         [](Writers& w) {
             // The line carries no product name, unlike those of the other writers, so a refusal
             // can name the tea by its id alone. This is the "product by id" case.
             await(w.purchases.create(w.noor, now, {}, {},
                                      {{.productId = w.tea, .quantity = 3, .unitPrice = 2}}));
         }},
        {"salary", [](Writers& w) { await(w.salaries.create(w.amal, {.baseSalary = 900})); }},
        {"attendance",
         [](Writers& w) { await(w.attendance.record({.contactId = w.amal, .day = now.date()})); }},
    };
    return table;
}

// The record a case deletes: its table, its id in the fixture, how the
// refusal names its kind, and the name it gives it.
struct Gone {
    QString table;
    // A function and not a value, since the ids are made anew with each Writers.
    std::function<QString(const Writers&)> id;
    NamedRecord kind;
    // None: the refusal names the record by its id.
    QString name{};
};

// "customer" and "contact" delete the same row, Huda's, but expect a different kind in the text,
// depending on the writer. A name is given where the document itself carries one, as for "Tea" and
// "Cash"; contacts are passed by id alone, so the refusal shows the id.
const QHash<QString, Gone>& goneRecords() {
    static const QHash<QString, Gone> table{
        {"product",
         {"products", [](const Writers& w) { return w.tea; }, NamedRecord::product, "Tea"}},
        {"product by id",
         {"products", [](const Writers& w) { return w.tea; }, NamedRecord::product}},
        {"customer", {"contacts", [](const Writers& w) { return w.huda; }, NamedRecord::customer}},
        {"contact", {"contacts", [](const Writers& w) { return w.huda; }, NamedRecord::contact}},
        {"supplier", {"contacts", [](const Writers& w) { return w.noor; }, NamedRecord::supplier}},
        {"employee", {"contacts", [](const Writers& w) { return w.amal; }, NamedRecord::employee}},
        {"account",
         {"accounts", [](const Writers& w) { return w.cash; }, NamedRecord::account, "Cash"}},
    };
    return table;
}

} // namespace

class TestGoneRecords : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each row, even one that failed and returned early, so an Arabic row
    // doesn't leave its language to the next.
    void cleanup() { QLocale::setDefault(QLocale(QLocale::English)); }

    void aDocumentNamingAGoneRecordIsRefused_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QString>("language");
        // Builds the row's name from its parts: "sale", "customer" and "ar" give "sale, customer
        // gone, in Arabic". The language is English unless given.
        const auto row = [](const char* writer, const char* gone, const char* language = "en") {
            QTest::addRow("%s, %s gone%s", writer, gone,
                          qstrcmp(language, "ar") == 0 ? ", in Arabic" : "")
                << writer << gone << language;
        };
        row("sale", "product");
        row("sale", "customer");
        row("sale", "customer", "ar");
        row("refund", "product");
        row("sales return", "product");
        row("sales return", "customer");
        row("purchase return", "product");
        row("purchase return", "supplier");
        row("voucher", "account");
        row("voucher", "contact");
        row("voucher", "account", "ar");
        row("supplier payment", "supplier");
        row("supplier payment", "account");
        row("purchase order", "supplier");
        row("purchase order", "product by id");
        row("salary", "employee");
        row("attendance", "employee");
    }
    void aDocumentNamingAGoneRecordIsRefused() {
        QFETCH(QString, writer);
        QFETCH(QString, gone);
        QFETCH(QString, language);
        // Set before the writer runs, as the refusal takes its language from the default locale.
        QLocale::setDefault(QLocale(language == "ar" ? QLocale::Arabic : QLocale::English));
        Writers w;
        // The lookup in a const QHash returns a copy, and binding it to a const reference keeps
        // that copy alive to the end of the test.
        const Gone& record = goneRecords()[gone];
        const QString id = record.id(w);
        w.remove(record.table, id);
        // Taken after the deletion, which changes the footprint by itself: without the tea the
        // stock total falls from 50 to 0. What is compared is the writer's effect alone.
        const QString before = w.footprint();

        // Stays empty if the writer throws nothing, so a document wrongly accepted fails the
        // comparison of the texts. Exceptions of other types are not caught here.
        QString message;
        try {
            writers()[writer](w);
        } catch (const GoneRecordError& refusal) {
            message = refusal.message();
        }
        // The expected texts are picked by the row's language and not through the locale, so the
        // comparison also checks that the writer followed the locale.
        const GoneRecordTexts& texts =
            language == "ar" ? GoneRecordTexts::arabic() : GoneRecordTexts::english();
        QCOMPARE(message, texts.of(record.kind).arg(record.name.isEmpty() ? id : record.name));
        QCOMPARE(w.footprint(), before);
    }

    // With every record in place each writer takes its document: the
    // refusals above are the records' doing.
    void withTheRecordsInPlaceEachWriterWrites_data() {
        QTest::addColumn<QString>("writer");
        // The rows come from the table itself, so a writer added there is covered here without a
        // further line. QHash keeps no fixed order, so neither do the rows.
        for (auto it = writers().cbegin(); it != writers().cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }
    void withTheRecordsInPlaceEachWriterWrites() {
        QFETCH(QString, writer);
        Writers w;
        const QString before = w.footprint();
        writers()[writer](w);
        // A change in one count or in the stock is enough; which tables a writer fills is not
        // checked.
        QVERIFY(w.footprint() != before);
    }
};

LUMORA_TEST_MAIN(TestGoneRecords)
#include "tst_gone_records.moc"
