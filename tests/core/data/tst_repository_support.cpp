/*
 * Checks that one queueChange call inside a transaction leaves exactly one sync queue row, holding
 * the entity, the route and the payload text it was given.
 */
#include "core/data/repository_support.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

class TestRepositorySupport : public QObject {
    Q_OBJECT

private slots:
    void queueChangeStoresTheRouteAndThePayloadInOrder_data() {
        QTest::addColumn<ChangeRoute>("route");
        QTest::addColumn<qint64>("priority");
        // The route names no priority, and 1 is stored.
        QTest::newRow("default priority")
            << ChangeRoute{.operation = "update", .endpoint = "/unit/update", .method = "PUT"}
            << qint64(1);
        // A priority of 0 is a real value and must not be mistaken for an unset one and replaced
        // by 1.
        QTest::newRow("sent first") << ChangeRoute{.operation = "create",
                                                   .endpoint = "/order/store",
                                                   .method = "POST",
                                                   .priority = 0}
                                    << qint64(0);
    }
    void queueChangeStoresTheRouteAndThePayloadInOrder() {
        QFETCH(ChangeRoute, route);
        QFETCH(qint64, priority);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const std::optional<QString> none;
        await(db.transaction([&](Session& s) {
            // The keys are deliberately out of alphabetical order, so a JSON type that sorts its
            // keys would be noticed.
            queueChange(s, "unit", "u1", route,
                        JsonObject{{"zeta", 1}, {"alpha", jsonOrNull(none)}, {"mid", 2.0}});
        }));
        const auto rows = await(db.select(db.syncQueue()));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].entityType, QString("unit"));
        QCOMPARE(rows[0].entityId, QString("u1"));
        QCOMPARE(rows[0].operation, route.operation);
        QCOMPARE(rows[0].endpoint, route.endpoint);
        QCOMPARE(rows[0].method, route.method);
        QCOMPARE(rows[0].priority, priority);
        // The missing value keeps its key and is written as null, and 2.0 keeps its decimal while
        // 1 has none.
        QCOMPARE(rows[0].payload, QString(R"({"zeta":1,"alpha":null,"mid":2.0})"));
    }
};

LUMORA_TEST_GUILESS_MAIN(TestRepositorySupport)
#include "tst_repository_support.moc"
