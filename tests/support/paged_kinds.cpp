#include "support/paged_kinds.h"

#include "core/db/app_database.h"

namespace paged_kinds {

void addMovingListRows(bool firstPull, bool paired, KindGroup group) {
    addKindColumns();
    QTest::addColumn<QString>("change");
    // One change, which the count of what was received sees.
    const QStringList single{"deleted",      "changed",           "created first",
                             "created last", "page 2 fails once", "capped"};
    // A deletion paired with a creation or a change, so that the total
    // still holds: only the deletion feed tells the list moved.
    const QStringList pairs{"deleted and created last",
                            "deleted and created first",
                            "deleted and an older one changed",
                            "two deleted and two created",
                            "deleted, then created before page 3",
                            "capped, deleted and created last"};
    const QStringList& changes = paired ? pairs : single;
    bool documents = false;
    for (const Kind& kind : pagedKinds()) {
        // The business documents follow the master data in the table.
        documents = documents || kind.pull == QLatin1String("orders");
        if ((group == KindGroup::masterData && documents) ||
            (group == KindGroup::documents && !documents))
            continue;
        // Variants go on from the time the page before told, not by number.
        if (kind.pull == QLatin1String("product_variants"))
            continue;
        for (const QString& change : changes)
            addKindRow(kind, QStringLiteral("%1, %2, %3")
                                 .arg(kind.row, change, firstPull ? "first pull" : "delta"))
                << change;
    }
}

// A record deleted on page 1, an older record changed (a server that lists
// by change time), records created, page 2 failing once, pages capped below
// what is asked, and deletions paired with creations or changes so that the
// total still holds: afterwards the till knows every record the server
// lists, on one row each, and a first pull holds none it does not.
void checkAListThatMoves(bool firstPull) {
    QFETCH(QString, pull);
    QFETCH(QString, path);
    QFETCH(QString, listKey);
    QFETCH(int, pageSize);
    QFETCH(QString, table);
    QFETCH(QString, timeKey);
    QFETCH(bool, removes);
    QFETCH(bool, plain);
    QFETCH(QByteArray, extra);
    QFETCH(QString, change);
    const Pull run = pullNamed(pull);
    QVERIFY(run);
    auto list = std::make_shared<MovingList>();
    list->extra = parseJson(extra).toObject();
    list->type = deletionTypeOf(pull);
    for (int id = 1; id <= 2 * pageSize + 50; ++id) {
        JsonObject item = list->extra;
        item.insert("id", id);
        item.insert("name", QString("Name %1").arg(id));
        list->items.append(item);
    }

    SyncTestFixture f;
    awaitTask(f.db.run([](Session& s) {
        auto contact = ContactsCompanion::insert("employee-7", "Lina");
        contact.serverId = QString("7");
        s.insert(Contact::table(), contact);
    }));
    if (path == QLatin1String("/accounts"))
        f.serve("/accounts/tree", FakeResponse::closed());
    f.serve("/sync/deletions", deletionFeedOf(list));
    const auto restart = [&] {
        f.service =
            std::make_unique<DataSyncService>(f.client, f.db, SyncTimestamps(f.preferences));
    };
    if (firstPull && !table.isEmpty()) {
        // The till holds every record already, and one the server no longer has.
        list->changed = list->changedBeforePage3 = true;
        f.serve(path, movingPagesOf(listKey, list));
        QVERIFY(!pullFailed(*f.service, run));
        awaitTask(f.db.run([table](Session& s) {
            s.customUpdate("UPDATE " + table + " SET server_id = '100000' WHERE server_id = '3'",
                           {}, {table});
        }));
        list->deletions.append(JsonObject{{"entity_type", list->type}, {"entity_id", 100000}});
        list->changed = list->changedBeforePage3 = false;
        restart();
        if (!timeKey.isEmpty())
            f.preferences.remove("sync_ts_" + timeKey);
    } else if (!firstPull) {
        if (timeKey.isEmpty())
            QSKIP("a kind without a pull time is always pulled in full");
        f.preferences.setText("sync_ts_" + timeKey, "2020-01-01T00:00:00.000Z");
    }
    list->change = change;
    if (change.startsWith(QLatin1String("capped")))
        list->cap = pageSize / 2;
    f.serve(path, movingPagesOf(listKey, list));

    // A failed page leaves the pull incomplete; the next sync reads it whole.
    const bool failed = pullFailed(*f.service, run);
    QCOMPARE(failed, plain && change == QLatin1String("page 2 fails once"));
    if (change == QLatin1String("page 2 fails once")) {
        QCOMPARE(f.preferences.text("sync_ts_" + timeKey).value_or(""),
                 firstPull ? "" : "2020-01-01T00:00:00.000Z");
        QVERIFY(!pullFailed(*f.service, run));
    }
    if (!timeKey.isEmpty())
        QVERIFY(f.preferences.text("sync_ts_" + timeKey) != "2020-01-01T00:00:00.000Z" &&
                f.preferences.text("sync_ts_" + timeKey).has_value());
    if (table.isEmpty())
        return;
    const QString listed = "'" + list->ids().join("', '") + "'";
    const QString rows = " FROM " + table + " WHERE server_id IN (" + listed + ")";
    QCOMPARE(count(f.db, "SELECT COUNT(*)" + rows), list->items.size());
    QCOMPARE(count(f.db, "SELECT COUNT(DISTINCT server_id)" + rows), list->items.size());
    if (firstPull && removes)
        QCOMPARE(count(f.db, "SELECT COUNT(*) FROM " + table +
                                 " WHERE server_id IS NOT NULL AND server_id NOT IN (" + listed +
                                 ")"),
                 0);
}

} // namespace paged_kinds
