// Every action that names a record by its server id, over a real file and the
// fake tenant server on loopback: one table of (action, how its change
// leaves) run with odd server ids. Whatever the id holds, the request reaches
// its own resource, the id one segment of the path the server sees (or the
// body of a path of its own), or nothing is sent: an id "." or ".." is a step
// to another path however it is encoded, and such an action is refused before
// it writes, or its queued change fails with the reason.

#include "core/api/endpoints.h"
#include "core/sync/payload_readers.h"
#include "core/utils/clock.h"
#include "features/accounting/data/account_statement_repository.h"
#include "features/accounting/data/voucher_repository.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/data/contact_statement_repository.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/data/salary_repository.h"
#include "features/orders/data/order_repository.h"
#include "features/purchasing/data/purchase_order_repository.h"
#include "features/reports/server/data/server_report_repository.h"
#include "features/returns/data/return_repository.h"
#include "support/catalogue_records.h"
#include "support/sync_test_context.h"
#include "support/test_main.h"

#include <QUrl>
#include <QUuid>

#include <functional>

namespace {

// Checks which path a request reaches when a record's server id holds dots, slashes, percent signs
// and the like. A table maps an action's name to functions that make its record, act on it and
// give the expected path segments, and the main test runs them on a fresh Fixture for each odd id.
// The steps have a fixed order: make the record offline, empty the queue, then place the server id
// and the switch to online before or after the action as Leaves asks, and last compare what the
// server recorded. The remaining tests cover stored endpoints, id parsing and the path builder.
const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));

// Ids a server may send: steps of a path, a separator, what ends a path, a
// percent sign, a space and an Arabic word.
const QStringList oddIds = {QStringLiteral(".."),  QStringLiteral("."),
                            QStringLiteral("a/b"), QStringLiteral("%2E%2E"),
                            QStringLiteral("?x"),  QStringLiteral("#y"),
                            QStringLiteral(" "),   QString::fromUtf8("فاتورة-٧")};

// True for an id that can stand as one path segment. "%2E%2E" counts as a record, because its
// percent sign is encoded again on the way out and the server reads the same text back; only the
// bare dots have no such form.
bool namesARecord(const QString& id) {
    return id != QLatin1String(".") && id != QLatin1String("..");
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// How the action's request leaves: sent at once (online, the server id
// known), queued and pushed (the server id known when queued), or queued
// under the local id and given the server id before the push translates it.
enum class Leaves { direct, queued, translated };

// Every repository over one file, signed in to the fake server, with the
// records the documents name.
struct Fixture {
    // The member initialisers below, rows included, run before this body, so the rows are stored
    // before the sign-in. Going offline here makes the records of every action start life without
    // a request; a test goes online itself when it wants sending.
    Fixture() {
        ctx.signIn();
        ctx.connectivitySource->goOffline();
        // Statements and report corrections are read and answered alike.
        ctx.sync.setReadHandler([](const RecordedRequest&) {
            return FakeResponse::json(200, JsonObject{{"data", JsonArray{}}});
        });
    }

    // Declared first because the repositories and rows below are built from its database and
    // queue. Members are destroyed in reverse order, so it also outlives them.
    SyncTestContext ctx;
    // A fixed time, so that the attendance day made by attendanceDay() and the one the update
    // records are the same day whenever the test runs.
    Clock clock{[] { return now; }};
    // Looks the client up at each call, so the repositories can be built before the sign-in. It
    // captures this, as the next function does, so a Fixture must stay where it was built and is
    // handed on by reference.
    const std::function<std::shared_ptr<HttpClient>()> client = [this] {
        return std::static_pointer_cast<HttpClient>(ctx.client);
    };
    // Asked at each call, so a goOnline() after the repositories are built still decides whether
    // an action is sent at once or queued.
    const std::function<bool()> online = [this] { return ctx.connectivity->isOnline(); };
    VoucherRepository vouchers{*ctx.db, client, online};
    PurchaseOrderRepository purchases{*ctx.db, client, online};
    ReturnRepository returns{*ctx.db, client, online, clock};
    PayrollRepository payrolls{*ctx.db, clock};
    SalaryRepository salaries{*ctx.db, clock};
    AttendanceRepository attendance{*ctx.db, clock};
    ContactRepository contacts{*ctx.db, *ctx.queue};
    OrderRepository orders{*ctx.db, clock};
    ContactStatementRepository contactStatements{*ctx.db, client};
    AccountStatementRepository accountStatements{*ctx.db, client};
    ServerReportRepository reports{client};

    // These rows are written while the object is being built, in the order they are declared. The
    // draft makers below name them, so a new row that depends on another has to follow it.
    QString tea = catalogue_records::product(
        *ctx.db, {.name = "Tea", .serverId = QStringLiteral("11"), .quantity = 50});
    QString huda = contact("Huda", "21", false);
    QString amal = contact("Amal", "22", true);
    QString cash = account("1110", "debit");
    QString revenue = account("4100", "credit");

    // Stores the row directly, not through ContactRepository. An employee is neither customer nor
    // supplier here, and any other contact is both. Without a serverId the contact is known only
    // by its local id until setServerId() is called.
    QString contact(const QString& name, const std::optional<QString>& serverId, bool employee) {
        const QString id = newId();
        auto row = ContactsCompanion::insert(id, name);
        row.serverId = serverId;
        row.isEmployee = employee;
        row.isCustomer = !employee;
        row.isSupplier = !employee;
        await(ctx.db->insert(ctx.db->contacts(), row));
        return id;
    }
    QString account(const QString& code, const QString& nature) {
        const QString id = newId();
        auto row = AccountsCompanion::insert(id, code, "Account " + code,
                                             nature == "debit" ? "asset" : "revenue", nature);
        // The code doubles as the server id, so cash is "1110" to the server. The account
        // statement action starts from "1300" and has it replaced by the odd id.
        row.serverId = code;
        await(ctx.db->insert(ctx.db->accounts(), row));
        return id;
    }
    void run(const QString& sql, const SqlArgs& args, const QString& table) {
        // The lambda takes its arguments by reference; that holds because await keeps this frame
        // alive until the statement has run.
        await(ctx.db->run([&](Session& s) { s.customUpdate(sql, args, {table}); }));
    }
    void setServerId(const QString& table, const QString& id, const QString& serverId) {
        // Only the table name goes into the text, as a name cannot be bound. The ids are bound:
        // "%2E%2E" holds a "%2" that QString::arg would take for a place marker, and a quote in an
        // id would break the statement.
        run(QStringLiteral("UPDATE %1 SET server_id = ? WHERE id = ?").arg(table), {serverId, id},
            table);
    }
    // The changes of making the record are not what is looked at.
    void forgetQueue() { run(QStringLiteral("DELETE FROM sync_queue"), {}, "sync_queue"); }

    QString draftVoucher() {
        // The lines balance, 5 debit on cash against 5 credit on revenue.
        return await(vouchers.create(QString("Sale 1"),
                                     {{.accountId = cash, .accountName = "Cash", .debit = 5},
                                      {.accountId = revenue, .accountName = "Sales", .credit = 5}},
                                     QStringLiteral("JV"), now, std::nullopt));
    }
    QString draftReturn() {
        return await(returns.createSalesReturn(
            huda, {{.productId = tea, .productName = "Tea", .quantity = 1, .unitPrice = 5}}, {}, {},
            "cash", now));
    }
    QString draftPurchaseOrder() {
        return await(purchases.create(huda, now, std::nullopt, std::nullopt,
                                      {{.productId = tea, .quantity = 2, .unitPrice = 3}}));
    }
    // The status is the caller's choice because the actions start from different points: approving
    // takes a "draft" run, paying takes an "approved" one.
    QString payrollRun(const QString& status) {
        const QString id = newId();
        auto row = PayrollsCompanion::insert(id, "PAY-2026-06", 6, 2026);
        row.status = status;
        await(ctx.db->insert(ctx.db->payrolls(), row));
        return id;
    }
    // One pending item for amal in the given run. The item has a server id of its own, apart from
    // the run's, which is why paying one item and paying all look in different tables.
    QString payrollItem(const QString& runId) {
        const QString id = newId();
        auto row = PayrollItemsCompanion::insert(id, runId, amal, 100, 100);
        row.status = QStringLiteral("pending");
        await(ctx.db->insert(ctx.db->payrollItems(), row));
        return id;
    }
    QString salary() {
        const QString id = newId();
        await(ctx.db->insert(ctx.db->employeeSalaries(),
                             EmployeeSalariesCompanion::insert(id, amal, 100)));
        return id;
    }
    QString attendanceDay() {
        return await(attendance.record({.contactId = amal, .day = now.date()}));
    }
    QString order() {
        const QString id = newId();
        auto row = OrdersCompanion::insert(id, 5);
        row.orderStatus = QStringLiteral("pending");
        row.createdAt = now;
        await(ctx.db->insert(ctx.db->orders(), row));
        return id;
    }
};

// One action naming a record: how its record is made, where its server id
// is kept, what it does, and the path it asks for (after "/api/v1").
struct Action {
    // The HTTP method the request must arrive with; it is compared as well as the path, since
    // deleting and updating a salary share one path.
    QByteArray method;
    // The table whose server_id names the record; empty for an id the
    // action is handed (a report's line).
    QString table;
    // Makes the record and returns its local id. It runs offline and before the queue is emptied,
    // so it may take preparing steps of its own, such as an approval before a reversal.
    std::function<QString(Fixture&)> make;
    // The second argument is the local id from make, except for an action without a table, which
    // gets the odd server id itself.
    std::function<void(Fixture&, const QString& record)> act;
    // Gives the segments unencoded, one entry for each, so that "a/b" stays a single entry.
    // Actions with inBody ignore the argument.
    std::function<QStringList(const QString& serverId)> path;
    // The id travels in the body of a path of its own, never in the path.
    bool inBody = false;
};

// Built once and shared by all rows. The functions take the Fixture as an argument and capture
// nothing, so no entry holds on to a fixture that is gone. The keys must match the names in the
// data function exactly: an unknown name yields an empty Action, whose make throws when called.
const QHash<QString, Action>& actions() {
    static const QHash<QString, Action> table{
        {"voucher approve",
         {"POST", "vouchers", [](Fixture& f) { return f.draftVoucher(); },
          [](Fixture& f, const QString& id) { await(f.vouchers.approveVoucher(id)); },
          [](const QString& id) {
              return QStringList{"vouchers", id, "approve"};
          }}},
        {"voucher reverse",
         {"POST", "vouchers",
          [](Fixture& f) {
              const QString id = f.draftVoucher();
              // A reversal needs an approved voucher. This approval happens offline, and
              // forgetQueue() drops its queued change, so that only the reversal is looked at.
              await(f.vouchers.approveVoucher(id));
              return id;
          },
          [](Fixture& f, const QString& id) { await(f.vouchers.reverseVoucher(id)); },
          [](const QString& id) {
              return QStringList{"vouchers", id, "reverse"};
          }}},
        {"voucher delete",
         {"DELETE", "vouchers", [](Fixture& f) { return f.draftVoucher(); },
          [](Fixture& f, const QString& id) { await(f.vouchers.deleteVoucher(id)); },
          [](const QString& id) {
              return QStringList{"vouchers", id};
          }}},
        {"purchase order approve",
         {"POST", "purchase_orders", [](Fixture& f) { return f.draftPurchaseOrder(); },
          [](Fixture& f, const QString& id) { await(f.purchases.approve(id)); },
          [](const QString&) {
              return QStringList{"purchase", "order", "approve"};
          },
          true}},
        {"purchase order update",
         {"POST", "purchase_orders", [](Fixture& f) { return f.draftPurchaseOrder(); },
          [](Fixture& f, const QString& id) {
              await(f.purchases.update(id, std::nullopt, std::nullopt, std::nullopt,
                                       QStringLiteral("Call first"),
                                       {{.productId = f.tea, .quantity = 3, .unitPrice = 3}}));
          },
          [](const QString&) {
              return QStringList{"purchase", "order", "store"};
          },
          true}},
        {"purchase order delete",
         {"DELETE", "purchase_orders", [](Fixture& f) { return f.draftPurchaseOrder(); },
          [](Fixture& f, const QString& id) { await(f.purchases.remove(id)); },
          [](const QString& id) {
              return QStringList{"purchase", "order", id};
          }}},
        {"return approve",
         {"POST", "sales_returns", [](Fixture& f) { return f.draftReturn(); },
          [](Fixture& f, const QString& id) { await(f.returns.approveSalesReturn(id)); },
          [](const QString& id) {
              return QStringList{"sales-returns", id, "approve"};
          }}},
        {"return reverse",
         {"POST", "sales_returns",
          [](Fixture& f) {
              const QString id = f.draftReturn();
              await(f.returns.approveSalesReturn(id));
              return id;
          },
          [](Fixture& f, const QString& id) { await(f.returns.reverseSalesReturn(id)); },
          [](const QString& id) {
              return QStringList{"sales-returns", id, "reverse"};
          }}},
        {"payroll approve",
         {"PUT", "payrolls", [](Fixture& f) { return f.payrollRun("draft"); },
          [](Fixture& f, const QString& id) { await(f.payrolls.approve(id)); },
          [](const QString& id) {
              return QStringList{"hr", "payroll", "list", id, "approve"};
          }}},
        {"payroll pay item",
         {"PUT", "payroll_items",
          [](Fixture& f) { return f.payrollItem(f.payrollRun("approved")); },
          [](Fixture& f, const QString& id) { await(f.payrolls.markItemPaid(id)); },
          [](const QString& id) {
              return QStringList{"hr", "payroll", "pay", id};
          }}},
        {"payroll pay all",
         {"PUT", "payrolls",
          [](Fixture& f) {
              const QString run = f.payrollRun("approved");
              // Gives the run something to pay. The item's id is not returned, since the path
              // names the run.
              f.payrollItem(run);
              return run;
          },
          [](Fixture& f, const QString& id) { await(f.payrolls.markAllPaid(id)); },
          [](const QString& id) {
              return QStringList{"hr", "payroll", "pay", id, "all"};
          }}},
        {"salary update",
         {"PUT", "employee_salaries", [](Fixture& f) { return f.salary(); },
          [](Fixture& f, const QString& id) { await(f.salaries.update(id, {.baseSalary = 120})); },
          [](const QString& id) {
              return QStringList{"hr", "salary", "store", id};
          }}},
        {"salary delete",
         {"DELETE", "employee_salaries", [](Fixture& f) { return f.salary(); },
          [](Fixture& f, const QString& id) { await(f.salaries.remove(id)); },
          [](const QString& id) {
              return QStringList{"hr", "salary", "store", id};
          }}},
        {"attendance update",
         {"PUT", "attendances", [](Fixture& f) { return f.attendanceDay(); },
          [](Fixture& f, const QString&) {
              // The local id is not used: recording the same contact and day again with another
              // status is what makes this an update of the day made before.
              await(f.attendance.record(
                  {.contactId = f.amal, .day = now.date(), .status = AttendanceStatus::late}));
          },
          [](const QString& id) {
              return QStringList{"hr", "attendance", "store", id};
          }}},
        {"contact update",
         {"PUT", "contacts", [](Fixture& f) { return f.contact("Noor", std::nullopt, false); },
          [](Fixture& f, const QString& id) { await(f.contacts.update(id, {.name = "Noor A"})); },
          [](const QString& id) {
              return QStringList{"contacts", id};
          }}},
        {"contact delete",
         {"DELETE", "contacts", [](Fixture& f) { return f.contact("Noor", std::nullopt, false); },
          [](Fixture& f, const QString& id) { await(f.contacts.remove(id)); },
          [](const QString& id) {
              return QStringList{"contacts", id};
          }}},
        {"order status",
         {"PUT", "orders", [](Fixture& f) { return f.order(); },
          [](Fixture& f, const QString& id) {
              await(f.orders.updateStatus(id, OrderStatus::processing));
          },
          [](const QString& id) {
              return QStringList{"order", "details", id};
          }}},
        {"contact statement",
         {"GET", "contacts", [](Fixture& f) { return f.contact("Noor", std::nullopt, false); },
          [](Fixture& f, const QString& id) {
              await(f.contactStatements.getStatementFromApi(id, std::nullopt, std::nullopt));
          },
          [](const QString& id) {
              return QStringList{"contacts", id, "statement"};
          }}},
        {"account statement",
         {"GET", "accounts", [](Fixture& f) { return f.account("1300", "debit"); },
          [](Fixture& f, const QString& id) {
              await(f.accountStatements.getStatementFromApi(id, std::nullopt, std::nullopt));
          },
          [](const QString& id) {
              return QStringList{"accounts", id, "statement"};
          }}},
        {"report line correction",
         {"PATCH",
          {},
          [](Fixture&) { return QString(); },
          [](Fixture& f, const QString& id) { await(f.reports.editSoldLine(id, 2)); },
          [](const QString& id) {
              return QStringList{"report", "sold-goods", id, "line"};
          }}},
    };
    return table;
}

// The decoded segments of the path the server saw: "" first, for the
// leading "/".
QStringList segmentsOf(const RecordedRequest& request) {
    // Splits first and decodes after, so an encoded slash stays inside its segment:
    // "/api/v1/vouchers/a%2Fb" gives "", "api", "v1", "vouchers", "a/b". Decoding first would give
    // "a" and "b" apart and hide the difference the tests look for. Each segment is decoded once,
    // so "%252E%252E" becomes "%2E%2E" and not "..".
    QStringList segments;
    for (const QByteArray& segment : request.encodedPath.split('/'))
        segments.append(QUrl::fromPercentEncoding(segment));
    return segments;
}

// Brackets show where segments end in a failure message: [a/b] is one segment, [a][b] are two.
QString pathText(const QStringList& segments) {
    QStringList quoted;
    for (const QString& segment : segments)
        quoted.append('[' + segment + ']');
    return quoted.join(QString());
}

} // namespace

// Lets the enum be a column of test data. The macro has to stand at global scope, so it follows
// the unnamed namespace.
Q_DECLARE_METATYPE(Leaves)

class TestServerIdPaths : public QObject {
    Q_OBJECT

private slots:
    void everyActionStaysOnItsResource_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Leaves>("leaves");
        const auto row = [](const char* action, Leaves leaves, const char* how) {
            QTest::addRow("%s, %s", action, how) << QString(action) << leaves;
        };
        // The two statements and the report correction appear only in this list: they ask the
        // server at once and are not run as queued changes.
        for (const char* action :
             {"voucher approve", "voucher reverse", "purchase order approve", "return approve",
              "return reverse", "contact statement", "account statement", "report line correction"})
            row(action, Leaves::direct, "direct");
        for (const char* action :
             {"voucher approve", "voucher reverse", "voucher delete", "purchase order approve",
              "purchase order update", "purchase order delete", "return approve", "return reverse",
              "payroll approve", "payroll pay item", "payroll pay all", "salary update",
              "salary delete", "attendance update", "contact update", "contact delete",
              "order status"})
            row(action, Leaves::queued, "queued");
        for (const char* action :
             {"voucher approve", "voucher reverse", "purchase order approve", "return approve",
              "return reverse", "payroll approve", "payroll pay item", "payroll pay all",
              "salary update", "attendance update", "contact update", "order status"})
            row(action, Leaves::translated, "translated by the push");
    }
    void everyActionStaysOnItsResource() {
        QFETCH(QString, action);
        QFETCH(Leaves, leaves);
        // value() returns a copy, and binding it to a const reference keeps that copy alive to the
        // end of the function.
        const Action& spec = actions().value(action);
        for (const QString& id : oddIds) {
            const QByteArray label = (action + " with id \"" + id + "\"").toUtf8();
            // A new database, server and queue for each id, so the counts below speak of one
            // action alone.
            Fixture f;
            const QString record = spec.make(f);
            f.forgetQueue();
            // For direct and queued rows the server id is in place before the action reads the
            // record. For translated rows it is left out, so the action can only queue its change
            // under the local id.
            if (leaves != Leaves::translated && !spec.table.isEmpty())
                f.setServerId(spec.table, record, id);
            if (leaves == Leaves::direct)
                f.ctx.connectivitySource->goOnline();
            // Drops what setting up sent, such as the sign-in, so the list below holds only what
            // the action and the push cause.
            f.ctx.api.server.clearRequests();

            bool refused = false;
            try {
                spec.act(f, spec.table.isEmpty() ? id : record);
            } catch (const std::exception&) {
                // A refusal, or an answer the fake server does not give as
                // the real one would: the path it reached is what counts.
                refused = true;
            }
            if (leaves != Leaves::direct) {
                // The server id arrives after the change was queued and before the push, which is
                // the moment the push has to put it into the stored path.
                if (leaves == Leaves::translated)
                    f.setServerId(spec.table, record, id);
                f.ctx.connectivitySource->goOnline();
                await(f.ctx.engine().pushPending());
            }

            QList<RecordedRequest> sent = f.ctx.api.server.requests();
            // The engine's own log requests name no record and would fail the path comparison
            // below.
            sent.removeIf([](const RecordedRequest& request) {
                return request.path == FakeSyncServer::apiPrefix + "/sync/log";
            });
            // The empty first entry stands for the leading slash. For "voucher approve" with "a/b"
            // the whole list is "", "api", "v1", "vouchers", "a/b", "approve".
            QStringList expected = {QString(), "api", "v1"};
            expected += spec.path(id);
            for (const RecordedRequest& request : sent) {
                QVERIFY2(segmentsOf(request) == expected,
                         label + " reached " + pathText(segmentsOf(request)).toUtf8() +
                             " instead of " + pathText(expected).toUtf8());
                QCOMPARE(request.method, spec.method);
                // An id in the body is not part of a path, so even ".." must arrive there
                // unchanged.
                if (spec.inBody)
                    QCOMPARE(PayloadReaders::textForm(request.json()["id"]), id);
            }
            // The loop above also passes on an empty list, so ids that can be sent need this check
            // that something was. The rest of the body is for "." and ".." in a path alone.
            if (namesARecord(id) || spec.inBody) {
                QVERIFY2(!sent.isEmpty(), label + " was not sent");
                continue;
            }
            QVERIFY2(sent.isEmpty(), label);
            // Refused before anything was written, or queued from a local id
            // and failed for good with the reason.
            const QList<SyncQueueData> queue = await(f.ctx.queue->getAll());
            if (refused) {
                QVERIFY2(queue.isEmpty(), label);
            } else {
                // With the server id known beforehand the action itself must throw. Only a change
                // queued under a local id may get as far as the push and fail there.
                QVERIFY2(leaves == Leaves::translated, label);
                QCOMPARE(queue.size(), 1);
                QCOMPARE(queue[0].status, QString("failed"));
                QVERIFY2(queue[0].errorMessage.value_or(QString()).contains(id), label);
            }
        }
    }

    // A change queued before paths were built by segments holds the id as
    // it came: one that steps elsewhere is never sent, and fails with the
    // reason; one that stays a segment goes as it was stored.
    void aQueuedPathWithAStepIsNotSent_data() {
        // Endpoints as they lie in the queue, without "/api/v1". "%2E" decodes to a dot and is a
        // step all the same, and "//" holds an empty segment; "17" is the ordinary case that must
        // still go through.
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("sent");
        QTest::newRow("two dots") << "/hr/salary/store/.." << false;
        QTest::newRow("encoded dot") << "/hr/salary/store/%2E" << false;
        QTest::newRow("empty segment") << "/hr/salary/store//x" << false;
        QTest::newRow("a segment") << "/hr/salary/store/17" << true;
    }
    void aQueuedPathWithAStepIsNotSent() {
        QFETCH(QString, endpoint);
        QFETCH(bool, sent);
        Fixture f;
        const QString salary = f.salary();
        f.forgetQueue();
        // Put into the queue directly, so the endpoint reaches the push exactly as written here
        // and no repository or path builder sees it first.
        await(f.ctx.queue->enqueue({.entityType = "employee_salary",
                                    .entityId = salary,
                                    .operation = "update",
                                    .payload = R"({"basic_salary":120})",
                                    .endpoint = endpoint,
                                    .method = "PUT"}));
        f.ctx.api.server.clearRequests();
        f.ctx.connectivitySource->goOnline();
        await(f.ctx.engine().pushPending());
        const auto requests = f.ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + endpoint);
        QCOMPARE(requests.size(), sent ? 1 : 0);
        const QList<SyncQueueData> queue = await(f.ctx.queue->getAll());
        // The entry stays in the queue after the push in both cases, and its status tells them
        // apart.
        QCOMPARE(queue.size(), 1);
        QCOMPARE(queue[0].status, QString(sent ? "completed" : "failed"));
        if (!sent) {
            QVERIFY(queue[0].errorMessage.value_or(QString()).contains("cannot carry"));
            // The count above covers only the stored path. Comparing all requests with the log
            // requests shows that the change did not go out under some other path either.
            QCOMPARE(f.ctx.api.server.requests().size(),
                     f.ctx.api.server.requestsTo(FakeSyncServer::apiPrefix + "/sync/log").size());
        }
    }

    // Ids are read in one place for every pull and every answer: one a path
    // cannot carry names no record.
    void unreadableIdsNameNothing_data() {
        // The column holds JSON text, so a string carries its quotes and 17 without them is a
        // number. An empty optional means that the value names no record.
        QTest::addColumn<QString>("json");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::newRow("two dots") << R"("..")" << std::optional<QString>();
        QTest::newRow("one dot") << R"(".")" << std::optional<QString>();
        QTest::newRow("empty") << R"("")" << std::optional<QString>();
        // Only one or two dots are steps in a path; three are an ordinary name.
        QTest::newRow("three dots") << R"("...")" << std::optional<QString>("...");
        QTest::newRow("separator") << R"("a/b")" << std::optional<QString>("a/b");
        // Kept as it came, without decoding: the builder encodes the percent sign later, so this
        // text cannot turn into a step.
        QTest::newRow("encoded dots") << R"("%2E%2E")" << std::optional<QString>("%2E%2E");
        QTest::newRow("number") << "17" << std::optional<QString>("17");
    }
    void unreadableIdsNameNothing() {
        QFETCH(QString, json);
        QFETCH(std::optional<QString>, id);
        QCOMPARE(PayloadReaders::idText(parseJson(json.toUtf8())), id);
    }

    // The builder refuses every segment that would step elsewhere, fixed
    // words as well as ids.
    void pathsAreBuiltBySegments() {
        QCOMPARE(Endpoints::path({u"hr", u"payroll", u"list", u"7", u"approve"}),
                 std::optional<QString>("/hr/payroll/list/7/approve"));
        // The whole id stays one segment: its slashes, question mark and hash are encoded, and its
        // dots too, so no ".." is left between separators.
        QCOMPARE(Endpoints::path({u"contacts", u"a/../b?x#y"}),
                 std::optional<QString>("/contacts/a%2F%2E%2E%2Fb%3Fx%23y"));
        // The percent sign becomes "%25", so a single decoding gives back "%2E%2E" and not two
        // dots.
        QCOMPARE(Endpoints::path({u"vouchers", u"%2E%2E"}),
                 std::optional<QString>("/vouchers/%252E%252E"));
        // An empty segment is refused with the dots, as it would leave "//" in the path.
        for (const QString id : {"", ".", ".."})
            QCOMPARE(Endpoints::path({u"vouchers", id, u"approve"}), std::nullopt);
        // The same refusal for callers that must have a path: it throws where path() returns
        // nothing.
        QVERIFY_THROWS_EXCEPTION(UnaddressableRecord, Endpoints::requiredPath({u"a", u".."}));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestServerIdPaths)
#include "tst_server_id_paths.moc"
