/*
 * Checks both ends of a queued change's journey to the server. Before sending, reResolve swaps
 * local ids in the payload and the endpoint for server ids, or gives no change when it has to
 * wait, and may then say which record is gone. After sending, the push_effects functions pick ids,
 * numbers, quantities and versions out of the server's answer and write them to the local rows.
 * The tests seed a temporary database through the sync_records helpers and compare serialized JSON
 * or column text. Where a slot has a twin ending in _data, Qt Test runs the slot once for each row
 * the twin adds.
 */
#include "core/sync/entity_tables.h"
#include "core/sync/payload_resolver.h"
#include "core/sync/push_local_effects.h"
#include "core/sync/sync_queue_dao.h"
#include "support/db_test_support.h"
#include "support/settled_refusals.h"
#include "support/sync_test_records.h"
#include "support/test_main.h"

using namespace sync_records;
namespace resolver = payload_resolver;

namespace {

// Runs one change through reResolve on a session of the database and waits for the result; an
// empty optional means the change is held back. The default endpoint "/x" has no id in it, so a
// test that leaves it out learns about the payload alone.
std::optional<ResolvedChange> resolve(AppDatabase& db, const QString& type, const QString& op,
                                      const JsonValue& payload, const QString& endpoint = "/x") {
    return await(
        db.run([=](Session& s) { return resolver::reResolve(s, type, op, payload, endpoint); }));
}

} // namespace

class TestPushTranslationAndEffects : public QObject {
    Q_OBJECT

private slots:
    // Compares the entity table list with the schema, so an entry that promises a column its table
    // lacks fails here instead of during a push. "synced" and "id" are required of each entry.
    void everyListedTableHasTheColumnsItWrites() {
        for (const auto& entry : entityTables()) {
            QVERIFY2(entry.table->column("synced"), qPrintable(entry.entityType));
            QVERIFY(entry.table->column("id"));
            // The server id and version columns are required just where the entry's flag says they
            // are written; a table without them is valid as long as its flag is off.
            if (entry.storesServerId)
                QVERIFY2(entry.table->column("server_id"), qPrintable(entry.entityType));
            if (entry.writesVersion)
                QVERIFY2(entry.table->column("version"), qPrintable(entry.entityType));
        }
    }

    void looksLikeUuid_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("uuid") << QByteArray(R"("0f8fad5b-d9cb-469f-a165-70867728950e")") << true;
        // 32 hex digits and 4 dashes make the 36 characters of a UUID. This text has the right
        // length and hex digits throughout, so the missing dashes alone have to rule it out.
        QTest::newRow("36 chars no dash") << QByteArray('"' + QByteArray(36, 'a') + '"') << false;
        QTest::newRow("short") << QByteArray(R"("abc-def")") << false;
        // Payload members can be any JSON value, so a number or a null has to give a plain false
        // instead of an error.
        QTest::newRow("number") << QByteArray("17") << false;
        QTest::newRow("null") << QByteArray("null") << false;
    }
    void looksLikeUuid() {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        QCOMPARE(resolver::looksLikeUuid(parseJson(json)), expected);
    }

    void referencesAreTranslatedOrHeldBack() {
        // The file object is declared before the database, so it is destroyed after it and
        // outlives the connection opened on its path. The other tests keep the same order.
        TempDatabaseFile file;
        AppDatabase db(file.path());
        // The optional second argument of these helpers is the server id. A record made without
        // one stands for a creation the server has not answered yet.
        const auto ids = await(db.run([](Session& s) {
            return QStringList{contact(s, "42"), contact(s, "C-7"), contact(s),
                               product(s, "9"),  product(s),        account(s, "5"),
                               category(s, "3"), brand(s)};
        }));
        // The indexes follow the list above: contacts with "42", "C-7" and no server id, products
        // with "9" and none, then account "5", category "3" and a brand without one. A record
        // added in the middle of the list shifts those after it.
        const QString synced = ids[0], textual = ids[1], unsynced = ids[2], prod = ids[3],
                      unsyncedProduct = ids[4], acc = ids[5], cat = ids[6], unsyncedBrand = ids[7];

        // A number id and a textual id; other members pass unchanged.
        auto out = resolve(db, "voucher", "create",
                           JsonObject{{"contact_id", synced},
                                      {"supplier_id", textual},
                                      {"user_id", unsynced},
                                      {"items", JsonArray{JsonObject{{"account_id", acc},
                                                                     {"product_id", prod},
                                                                     {"category_id", cat}},
                                                          JsonValue("loose")}}});
        QVERIFY(out);
        // Server ids are stored as text, but one that reads as a number goes out as a JSON number:
        // "42" becomes 42, while "C-7" stays quoted. The contact under "user_id" has no server id,
        // so getting a result at all shows that a voucher does not treat that member as a
        // reference. The line that is plain text, not an object, passes through in its place.
        QCOMPARE(
            out->payload.serialize(),
            QByteArray(R"({"contact_id":42,"supplier_id":"C-7","user_id":")" + unsynced.toUtf8() +
                       R"(","items":[{"account_id":5,"product_id":9,"category_id":3},"loose"]})"));

        // Values that are not local ids cost nothing and stay.
        out = resolve(db, "voucher", "create",
                      JsonObject{{"contact_id", 17}, {"account_id", "1234567890"}});
        // "1234567890" keeps its quotes although it is all digits: the change to a JSON number
        // belongs to translating a local id, not to the member's name.
        QCOMPARE(out->payload.serialize(),
                 QByteArray(R"({"contact_id":17,"account_id":"1234567890"})"));

        // A sale names its customer by "user_id", which other changes keep
        // as it is (above).
        out = resolve(db, "order", "create",
                      JsonObject{{"user_id", synced}, {"type", 11}, {"paid_amount", 5}});
        // The same contact id that a voucher may carry under "user_id" is translated here, so the
        // entity type decides which members are references. The 11 under "type" is no local id and
        // stays.
        QCOMPARE(out->payload.serialize(),
                 QByteArray(R"({"user_id":42,"type":11,"paid_amount":5})"));
        // The contact has no server id yet, and in an order that is enough to hold the change
        // back; the plain 11 beside it makes no difference.
        QVERIFY(!resolve(db, "order", "create", JsonObject{{"user_id", unsynced}, {"type", 11}}));
        // Its cash account by "type" (its lines' units: below).
        out = resolve(db, "order", "create", JsonObject{{"type", acc}, {"paid_amount", 5}});
        QVERIFY(out);
        QCOMPARE(out->payload.serialize(), QByteArray(R"({"type":5,"paid_amount":5})"));

        // Any unresolved reference holds the whole change back.
        QVERIFY(!resolve(db, "voucher", "create", JsonObject{{"contact_id", unsynced}}));
        // The supplier resolves and the product in the line does not, and the result is still
        // empty. A change goes out fully translated or not at all, however deep the unresolved id
        // sits.
        QVERIFY(!resolve(
            db, "purchase_order", "create",
            JsonObject{{"supplier_id", synced},
                       {"items", JsonArray{JsonObject{{"product_id", unsyncedProduct}}}}}));
        QVERIFY(!resolve(db, "product", "create", JsonObject{{"brand_id", unsyncedBrand}}));
        // A record that does not exist locally has no server id either.
        QVERIFY(!resolve(db, "voucher", "create", JsonObject{{"contact_id", newId()}}));
    }

    // A line in a unit waits for the unit's conversions not sent yet, however
    // it names the unit: its factor is in them. A conversion's own creation
    // names the unit and never waits for itself.
    void aLineInAUnitWaitsForItsConversions_data() {
        // "unit" picks which of the two units the line is in. "named" is the JSON the line names
        // it with, empty for the local id. "sent" is the JSON expected in the payload once nothing
        // is waiting.
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QByteArray>("named");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("by its local id") << "box" << QByteArray() << QByteArray("7");
        // A server id already in the payload keeps the form it was written in: the text "7" stays
        // text and the number 7 stays a number. The local id of the same unit goes out as the
        // number 7.
        QTest::newRow("by its server id") << "box" << QByteArray(R"("7")") << QByteArray(R"("7")");
        QTest::newRow("by its server id as a number")
            << "box" << QByteArray("7") << QByteArray("7");
        // The conversions seeded below run from the piece to the box, so a line in either unit has
        // to wait for them.
        QTest::newRow("the converted-from unit") << "piece" << QByteArray("1") << QByteArray("1");
    }
    void aLineInAUnitWaitsForItsConversions() {
        QFETCH(QString, unit);
        QFETCH(QByteArray, named);
        QFETCH(QByteArray, sent);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QString piece = newId(), box = newId();
        await(db.run([&](Session& s) {
            s.customStatement("INSERT INTO units (id, server_id, name) VALUES ('" + piece +
                              "', '1', 'Piece'), ('" + box + "', '7', 'Box')");
            // Two conversions of the unit, one of them on the server.
            auto onServer = UnitConversionsCompanion::insert(piece, box, 10);
            // This conversion counts as sent and the next one, with factor 12, does not. Having
            // both shows that one sent conversion is not enough to release the line while another
            // of the same unit is still waiting.
            onServer.serverId = QString("2");
            s.insert(UnitConversion::table(), onServer);
            s.insert(UnitConversion::table(), UnitConversionsCompanion::insert(piece, box, 12));
        }));
        // An empty "named" means the unit's local id, chosen by the word in "unit"; otherwise the
        // row's JSON is used as it stands.
        const JsonValue unitId =
            named.isEmpty() ? JsonValue(unit == "box" ? box : piece) : parseJson(named);
        const JsonObject sale{{"cart", JsonArray{JsonObject{{"id", "9"}, {"unit_id", unitId}}}}};
        // Both units have server ids, so the unit reference itself could be translated. What holds
        // the sale back is the unsent conversion, and the return below is held by the same rule
        // through its "items" instead of "cart".
        QVERIFY(!resolve(db, "order", "create", sale));
        QVERIFY(!resolve(db, "sales_return", "create",
                         JsonObject{{"items", JsonArray{JsonObject{{"unit_id", unitId}}}}}));
        // Sent while the conversion with factor 12 is still unsent. If a conversion's creation
        // waited like a sale line does, neither could ever go first. Its "from_unit_id" is a
        // server id already and stays 1, and the box's local id becomes 7.
        const auto conversion = resolve(db, "unit_conversion", "create",
                                        JsonObject{{"from_unit_id", 1}, {"to_unit_id", box}});
        QVERIFY(conversion);
        QCOMPARE(conversion->payload.serialize(),
                 QByteArray(R"({"from_unit_id":1,"to_unit_id":7})"));

        // Gives the one conversion still without a server id the id "3". After that no conversion
        // of these units is unsent, and the very same sale resolves.
        await(db.run([](Session& s) {
            s.customStatement(
                "UPDATE unit_conversions SET server_id = '3' WHERE server_id IS NULL");
        }));
        const auto out = resolve(db, "order", "create", sale);
        QVERIFY(out);
        QCOMPARE(out->payload.serialize(),
                 QByteArray(R"({"cart":[{"id":"9","unit_id":)" + sent + "}]}"));
    }

    // A change held back by a record this device no longer holds names it as
    // gone (it can never be sent); one waiting for a server id does not.
    void goneReferencesAreNamed() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QString unsynced = await(db.run([](Session& s) { return contact(s); }));
        const QString missing = newId();
        // Gives the gone record just when the change was also held back; if reResolve returned a
        // change, the answer is empty whatever it wrote to the out parameter.
        const auto goneOf = [&](const QString& type, const QString& op, const JsonObject& payload,
                                const QString& endpoint) {
            return await(db.run([=](Session& s) {
                std::optional<GoneReference> gone;
                const auto change = resolver::reResolve(s, type, op, payload, endpoint, &gone);
                return change ? std::optional<GoneReference>() : gone;
            }));
        };
        // The missing id was made by newId and never stored, so the lookup in products finds no
        // row at all, which differs from a row that lacks a server id.
        const auto gone =
            goneOf("stock_take", "create",
                   JsonObject{{"items", JsonArray{JsonObject{{"product_id", missing}}}}},
                   "/stock-take/store");
        QVERIFY(gone);
        QCOMPARE(gone->table, QString("products"));
        QCOMPARE(gone->localId, missing);
        QCOMPARE(gone->reason(),
                 "The product " + missing + " this change names was deleted on the server");
        // Here the body names no record and the id stands in the endpoint, so the path is searched
        // too. With value_or, a missing answer becomes an empty table name and fails the
        // comparison instead of being dereferenced.
        QCOMPARE(goneOf("brand", "update", JsonObject{{"name", "x"}}, "/brand/update/" + missing)
                     .value_or(GoneReference{})
                     .table,
                 QString("brands"));
        // The contact exists and merely has no server id, so nothing is reported as gone. That
        // this payload is held back at all is checked in referencesAreTranslatedOrHeldBack.
        QVERIFY(!goneOf("voucher", "create", JsonObject{{"contact_id", unsynced}}, "/vouchers"));
    }

    // Whatever a writer's change names a gone record by, at the top or in a
    // line, the push finds the record gone and names its kind: the change
    // fails at once with that reason (PushPass::settleUnsendable).
    void everyKindNamesItsGoneRecord_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("key");
        // The member holding the lines the key is in; empty: at the top.
        QTest::addColumn<QString>("lines");
        // "table" is the local table the missing record is reported under, and "kind" is the
        // wording the reason uses for it, such as "product variant" for product_variants.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("kind");
        // Builds the row's name from its own data, so a failure tells which member it was about:
        // "order, user_id" for a member at the top, "order, product_id of a line in items" for one
        // in a line.
        const auto row = [](const char* type, const char* key, const char* lines, const char* table,
                            const char* kind) {
            QTest::addRow("%s, %s%s%s", type, key, *lines ? " of a line in " : "", lines)
                << type << key << QString(lines) << table << kind;
        };
        row("order", "product_id", "items", "products", "product");
        row("order", "user_id", "", "contacts", "contact");
        // In an order the member "type" can hold the id of a cash account, so a missing one is
        // looked up in accounts.
        row("order", "type", "", "accounts", "account");
        row("order", "variant_id", "cart", "product_variants", "product variant");
        row("order", "unit_id", "cart", "units", "unit");
        row("refund", "original_order_id", "", "orders", "order");
        row("refund", "product_id", "items", "products", "product");
        row("refund", "variant_id", "items", "product_variants", "product variant");
        row("refund", "unit_id", "items", "units", "unit");
        row("sales_return", "contact_id", "", "contacts", "contact");
        row("sales_return", "order_id", "", "orders", "order");
        row("sales_return", "variant_id", "items", "product_variants", "product variant");
        row("purchase_return", "contact_id", "", "contacts", "contact");
        row("voucher", "contact_id", "", "contacts", "contact");
        row("voucher", "account_id", "items", "accounts", "account");
        row("voucher", "cost_center_id", "items", "cost_centers", "cost centers");
        row("purchase_order", "supplier_id", "", "contacts", "contact");
        row("purchase_order", "unit_id", "items", "units", "unit");
        row("attendance", "admin_id", "", "contacts", "contact");
        row("employee_salary", "admin_id", "", "contacts", "contact");
        row("stock_adjustment", "product_id", "", "products", "product");
        row("stock_take", "product_id", "items", "products", "product");
        row("stock_take_count", "product_id", "", "products", "product");
        row("stock_take_count", "variant_id", "", "product_variants", "product variant");
        row("product", "category_id", "", "categories", "category");
        row("product_variant", "product_id", "", "products", "product");
        row("unit_conversion", "to_unit_id", "", "units", "unit");
    }
    void everyKindNamesItsGoneRecord() {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, lines);
        QFETCH(QString, table);
        QFETCH(QString, kind);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QString missing = newId();
        // Puts the missing id either straight into the payload, as {"user_id": id}, or one level
        // down, as {"items": [{"product_id": id}]}.
        const JsonObject named{{key, missing}};
        const JsonObject payload =
            lines.isEmpty() ? named : JsonObject{{lines, JsonArray{JsonValue(named)}}};
        const auto gone = await(db.run([&](Session& s) {
            std::optional<GoneReference> found;
            const auto change = resolver::reResolve(s, type, "create", payload, "/x", &found);
            return change ? std::optional<GoneReference>() : found;
        }));
        QVERIFY(gone);
        QCOMPARE(gone->table, table);
        QCOMPARE(gone->reason(),
                 "The " + kind + " " + missing + " this change names was deleted on the server");
    }

    // A record held here whose creation the server refused for good (and
    // whose refusal is listed) stops every change naming it, in its body or
    // its path: the change can never be sent, and the reason says which
    // record and why. One whose creation is still to be tried, or whose
    // refusal the shop archived, keeps the change waiting.
    void aRecordWhoseCreationWasRefusedIsNamed_data() {
        QTest::addColumn<QString>("type");
        // The member naming the record; empty: the change's path names it.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        // Becomes the retry count of the refused creation. With 10 the refusal counts as final and
        // is named; with 3 the creation is still to be tried and the change just waits.
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("archived");
        // The text expected, with %1 standing for the record's id, which is not known until the
        // test makes it. Empty means that the change waits and no record is named.
        QTest::addColumn<QString>("reason");
        // The "no" at the end is the message inside the 422 answer stored with the failed creation
        // below, so the rows also check that the server's own words reach the reason.
        const QString no = " this change names was refused: no";
        QTest::newRow("a refund of a refused sale")
            << "refund"
            << "original_order_id"
            << "order" << 10 << false << "The order %1" + no;
        QTest::newRow("a return of a refused sale")
            << "sales_return"
            << "order_id"
            << "order" << 10 << false << "The order %1" + no;
        QTest::newRow("a voucher of a refused customer")
            << "voucher"
            << "contact_id"
            << "contact" << 10 << false << "The contact %1" + no;
        // With an empty key the change is about the refused record itself: an update whose payload
        // has its id and whose path is /sales-returns/ID/approve.
        QTest::newRow("the approval of a refused return")
            << "sales_return"
            << ""
            << "sales_return" << 10 << false << "The sales return %1" + no;
        QTest::newRow("a sale still to be tried") << "refund"
                                                  << "original_order_id"
                                                  << "order" << 3 << false << QString();
        QTest::newRow("a refusal archived") << "refund"
                                            << "original_order_id"
                                            << "order" << 10 << true << QString();
    }
    void aRecordWhoseCreationWasRefusedIsNamed() {
        QFETCH(QString, type);
        QFETCH(QString, key);
        QFETCH(QString, kind);
        QFETCH(int, tries);
        QFETCH(bool, archived);
        QFETCH(QString, reason);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        SyncQueueDao queue(db);
        const QString id = await(db.run([&](Session& s) {
            if (kind == "contact")
                return contact(s);
            // The rows use three kinds: contact, order and sales_return. The contact has returned
            // above and the last branch takes whatever is not an order, so a row with a new kind
            // needs its own insert here.
            const QString made = newId();
            if (kind == "order")
                s.insert(Order::table(), OrdersCompanion::insert(made, 6));
            else
                s.insert(SalesReturn::table(),
                         SalesReturnsCompanion::insert(made, "SR-1", QDateTime::currentDateTime()));
            return made;
        }));
        // Stands for a creation the server has answered with a refusal. Its entity type and id are
        // those of the record just stored; this is how the later change and the refusal come
        // together.
        auto creation = SyncQueueCompanion::insert(kind, id, "create", "{}", "/x", "POST");
        creation.status = QStringLiteral("failed");
        creation.retryCount = tries;
        creation.errorMessage = QStringLiteral(R"(Server error (422): {"message":"no"})");
        await(db.insert(db.syncQueue(), creation));
        // The failed row was written straight to the queue and not by a push, so its refusal is
        // settled by hand. This has to follow the insert, and the archiving below works on the
        // result.
        await(db.run([](Session& s) { settleRefusals(s); }));
        if (archived)
            QCOMPARE(await(queue.archiveFailed()), 1);

        const JsonObject payload = key.isEmpty() ? JsonObject{{"id", id}} : JsonObject{{key, id}};
        const QString endpoint = key.isEmpty() ? "/sales-returns/" + id + "/approve" : "/x";
        // Keeps three outcomes apart: "sent" when the change was resolved, the reason when a
        // record stops it for good, and empty when it waits. Without the word "sent", a change
        // wrongly let through would look like one that waits.
        const auto gone = await(db.run([&](Session& s) {
            std::optional<GoneReference> found;
            const auto change = resolver::reResolve(s, type, key.isEmpty() ? "update" : "create",
                                                    payload, endpoint, &found);
            if (change)
                return std::optional<QString>("sent");
            return found ? std::optional<QString>(found->reason()) : std::nullopt;
        }));
        QCOMPARE(gone, reason.isEmpty() ? std::nullopt : std::optional<QString>(reason.arg(id)));
    }

    void ownIdAndPathSegments() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const auto ids = await(db.run([](Session& s) {
            return QStringList{stockTake(s, "9"), brand(s, "15"), brand(s),
                               voucher(s, "V9"),  voucher(s),     category(s, "3"),
                               category(s, "4")};
        }));
        // Stock take "9", brand "15" and a brand without a server id, voucher "V9" and one
        // without, then categories "3" and "4". The indexes depend on the order of the list above.
        const QString take = ids[0], syncedBrand = ids[1], newBrand = ids[2],
                      syncedVoucher = ids[3], newVoucher = ids[4], parent = ids[5], child = ids[6];

        // In an update the member "id" is the record's own id and is looked up in the table of the
        // change's type, here giving 9 for the stock take.
        QCOMPARE(resolve(db, "stock_take", "update", JsonObject{{"id", take}})->payload.serialize(),
                 QByteArray(R"({"id":9})"));
        QCOMPARE(resolve(db, "brand", "update", JsonObject{{"id", syncedBrand}, {"name", "N"}})
                     ->payload.serialize(),
                 QByteArray(R"({"id":15,"name":"N"})"));
        // An edit of a record whose creation has not reached the server waits for it.
        QVERIFY(!resolve(db, "brand", "delete", JsonObject{{"id", newBrand}}));
        // A create never waits for its own id.
        QVERIFY(
            resolve(db, "brand", "create", JsonObject{{"id", newBrand}, {"local_id", newBrand}}));
        // A variant carrying local_id keeps its id.
        const QString variantId = newId();
        // This variant is not stored at all, so looking up its id would hold the change back. The
        // "local_id" beside it is what lets the update go out unchanged.
        QCOMPARE(resolve(db, "product_variant", "update",
                         JsonObject{{"id", variantId}, {"local_id", variantId}})
                     ->payload.serialize(),
                 (JsonValue(JsonObject{{"id", variantId}, {"local_id", variantId}}).serialize()));
        // parent_id names the entity's own table.
        QCOMPARE(resolve(db, "category", "update", JsonObject{{"id", child}, {"parent_id", parent}})
                     ->payload.serialize(),
                 QByteArray(R"({"id":4,"parent_id":3})"));

        // An approval has no body, so the id in the path is the one thing to translate, and the
        // segments around it stay as they are.
        QCOMPARE(
            resolve(db, "voucher", "update", JsonValue(), "/vouchers/" + syncedVoucher + "/approve")
                ->endpoint,
            QString("/vouchers/V9/approve"));
        // An id in the path that has no server id yet holds the change back just as one in the
        // payload does.
        QVERIFY(
            !resolve(db, "voucher", "update", JsonValue(), "/vouchers/" + newVoucher + "/approve"));
        // A payload that is not an object goes as it is.
        QCOMPARE(resolve(db, "voucher", "create", parseJson("[1,2]"))->payload.serialize(),
                 QByteArray("[1,2]"));
    }

    void serverIdInAPathStaysOneSegment_data() {
        QTest::addColumn<QString>("serverId");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("plain") << "V9"
                               << "/vouchers/V9/approve";
        // Put in unescaped, this id would make the path /vouchers/7/cancel/approve, with one
        // segment more and another meaning. As %2F the slash stays part of the id.
        QTest::newRow("slash") << "7/cancel"
                               << "/vouchers/7%2Fcancel/approve";
        QTest::newRow("query") << "7?force=1"
                               << "/vouchers/7%3Fforce%3D1/approve";
        // Ordinary percent encoding leaves dots alone because they are unreserved characters. They
        // are escaped here as well, so that the id cannot be read as steps up the path.
        QTest::newRow("dot segments") << "../../users"
                                      << "/vouchers/%2E%2E%2F%2E%2E%2Fusers/approve";
        // The percent sign has to become %25 itself, or the server would take it and the
        // characters after it for an escape.
        QTest::newRow("percent and blank") << "50% off"
                                           << "/vouchers/50%25%20off/approve";
        QTest::newRow("fragment") << "7#x"
                                  << "/vouchers/7%23x/approve";
    }
    void serverIdInAPathStaysOneSegment() {
        QFETCH(QString, serverId);
        QFETCH(QString, endpoint);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        const QString id = await(db.run([=](Session& s) { return voucher(s, serverId); }));
        QCOMPARE(
            resolve(db, "voucher", "update", JsonValue(), "/vouchers/" + id + "/approve")->endpoint,
            endpoint);
    }

    // The id may stand at the top of the answer, inside a nested object or under a name of its
    // own. Numbers come back as text, 15 as "15", because server ids are stored as text.
    void serverIdIn_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("id") << QByteArray(R"({"id":15})") << "15";
        QTest::newRow("data.id") << QByteArray(R"({"data":{"id":8}})") << "8";
        QTest::newRow("stock_take.id") << QByteArray(R"({"stock_take":{"id":3}})") << "3";
        // A null "id" does not end the search; the next candidate, "order_id", gives 77.
        QTest::newRow("null id, order_id") << QByteArray(R"({"id":null,"order_id":77})") << "77";
        QTest::newRow("text id") << QByteArray(R"({"voucher_id":"V-2"})") << "V-2";
        QTest::newRow("none") << QByteArray(R"({"name":"x"})") << QString();
        // An array is not searched, even when it holds something that looks like an id. The empty
        // text stands for no id found.
        QTest::newRow("not an object") << QByteArray("[15]") << QString();
    }
    void serverIdIn() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QCOMPARE(push_effects::serverIdIn(parseJson(body)).value_or(QString()), expected);
    }

    void correctedQuantityAndConflictVersion_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<qint64>("version");
        // Both values appear twice to fix which one wins: "new_quantity" 12 over "quantity" 3, and
        // "server_version" 7 over "version" 2.
        QTest::newRow("new_quantity, server_version")
            << QByteArray(R"({"new_quantity":12,"quantity":3,"server_version":7,"version":2})")
            << 12.0 << qint64(7);
        QTest::newRow("product.quantity, version")
            << QByteArray(R"({"product":{"quantity":5},"version":4})") << 5.0 << qint64(4);
        // Numbers written as text are not converted and count as absent. In these rows -1 stands
        // for nothing found, through value_or in the test.
        QTest::newRow("not numbers")
            << QByteArray(R"({"quantity":"5","version":"4"})") << -1.0 << qint64(-1);
        QTest::newRow("empty") << QByteArray("{}") << -1.0 << qint64(-1);
    }
    void correctedQuantityAndConflictVersion() {
        QFETCH(QByteArray, body);
        QFETCH(double, quantity);
        QFETCH(qint64, version);
        QCOMPARE(push_effects::correctedQuantityIn(parseJson(body)).value_or(-1.0), quantity);
        QCOMPARE(push_effects::conflictVersionIn(parseJson(body)).value_or(-1), version);
    }

    // A creation's answer gives the document the server's number, found where
    // the pull finds it; an answer without one keeps the number given here.
    void storeServerNumber_data() {
        QTest::addColumn<QString>("entityType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("voucher, data.voucher_no")
            << "voucher" << QByteArray(R"({"id":5,"data":{"id":5,"voucher_no":"V-00005"}})")
            << "V-00005";
        QTest::newRow("voucher, voucher_number in the body")
            << "voucher" << QByteArray(R"({"id":5,"voucher_number":"PV-9"})") << "PV-9";
        // "V-1", like "PO-1" for purchase orders, is the number the record helper gives the row,
        // so these rows expect the stored number to be left alone.
        QTest::newRow("voucher, none") << "voucher" << QByteArray(R"({"data":{"id":5}})") << "V-1";
        // An empty number in the answer counts as none; otherwise it would wipe the number the
        // document already has.
        QTest::newRow("voucher, empty")
            << "voucher" << QByteArray(R"({"data":{"voucher_no":""}})") << "V-1";
        QTest::newRow("purchase order, purchase_order.po_number")
            << "purchase_order"
            << QByteArray(R"({"purchase_order":{"id":3,"po_number":"PO-0767"}})") << "PO-0767";
        QTest::newRow("purchase order, data.reference_no")
            << "purchase_order" << QByteArray(R"({"data":{"reference_no":"R-3"}})") << "R-3";
        QTest::newRow("purchase order, not an object")
            << "purchase_order" << QByteArray(R"(["PO-0767"])") << "PO-1";
    }
    void storeServerNumber() {
        QFETCH(QString, entityType);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        TempDatabaseFile file;
        AppDatabase db(file.path());
        await(db.run([&](Session& s) {
            // The rows use two types, and whatever is not a voucher is handled as a purchase
            // order, which needs a supplier contact made first.
            const bool isVoucher = entityType == QLatin1String("voucher");
            const QString id = isVoucher ? voucher(s) : purchaseOrder(s, contact(s));
            push_effects::storeServerNumber(s, entityType, id, parseJson(body));
            if (isVoucher)
                QCOMPARE(columnText(s, Voucher::table(), "voucher_number", id), expected);
            else
                QCOMPARE(columnText(s, PurchaseOrder::table(), "po_number", id), expected);
        }));
    }

    // A reversal written before its voucher had the server's number names
    // the new number, as the server's reversal does.
    void aReversalNamesTheNewNumber() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        await(db.run([](Session& s) {
            // Both vouchers come from the same helper and start with the number V-1, the one the
            // reversal's description names.
            const QString source = voucher(s);
            const QString reversal = voucher(s);
            VouchersCompanion described;
            described.description = QStringLiteral("Reversal of V-1");
            s.update(Voucher::table(), described, "id = ?", {reversal});
            // The call gets the id of the source alone, yet it changes two rows: the source's
            // number, and the description of the reversal that mentions the old number. The
            // source's own empty description must stay empty.
            push_effects::storeServerNumber(s, "voucher", source,
                                            parseJson(R"({"data":{"voucher_no":"V-00042"}})"));
            QCOMPARE(columnText(s, Voucher::table(), "voucher_number", source), "V-00042");
            QCOMPARE(columnText(s, Voucher::table(), "description", reversal),
                     "Reversal of V-00042");
            QCOMPARE(columnText(s, Voucher::table(), "description", source), QString());
        }));
    }

    void localWrites() {
        TempDatabaseFile file;
        AppDatabase db(file.path());
        // The steps share one session and build on each other's rows. A failing QCOMPARE returns
        // from the function it stands in, here this lambda, and so skips the steps after it.
        await(db.run([](Session& s) {
            const QString b = brand(s);
            push_effects::markEntitySynced(s, "brand", b);
            push_effects::updateLocalServerId(s, "brand", b, "15");
            QCOMPARE(columnText(s, Brand::table(), "synced", b), QString("1"));
            QCOMPARE(columnText(s, Brand::table(), "server_id", b), QString("15"));

            const QString supplier = contact(s);
            // The last argument is the number of lines. Marking the order also marks its lines,
            // read back as "1,1" for the two of them, while the one line of the other order of the
            // same supplier keeps "0".
            const QString po = purchaseOrder(s, supplier, 2);
            const QString otherPo = purchaseOrder(s, supplier, 1);
            push_effects::markEntitySynced(s, "purchase_order", po);
            QCOMPARE(columnText(s, PurchaseOrder::table(), "synced", po), QString("1"));
            QCOMPARE(columnText(s, PurchaseOrderItem::table(), "synced", po, "purchase_order_id"),
                     QString("1,1"));
            QCOMPARE(
                columnText(s, PurchaseOrderItem::table(), "synced", otherPo, "purchase_order_id"),
                QString("0"));

            const QString take = stockTake(s);
            const QString p = product(s);
            const QString line = stockTakeItem(s, take, p);
            const QString otherLine = stockTakeItem(s, take, p);
            // A count is sent line by line, so the id is that of a stock take line and not of the
            // stock take. The other line of the same take and the take itself must stay unsynced.
            push_effects::markEntitySynced(s, "stock_take_count", line);
            QCOMPARE(columnText(s, StockTakeItem::table(), "synced", line), QString("1"));
            QCOMPARE(columnText(s, StockTakeItem::table(), "synced", otherLine), QString("0"));
            QCOMPARE(columnText(s, StockTake::table(), "synced", take), QString("0"));

            // Unknown types and types without a table write nothing and do not fail.
            push_effects::markEntitySynced(s, "refund", p);
            push_effects::markEntitySynced(s, "grn", p);
            // The id given is a product's, although the type is stock_adjustment. The product's
            // server id staying empty shows that the write did not land in products by way of the
            // id.
            push_effects::updateLocalServerId(s, "stock_adjustment", p, "99");
            QCOMPARE(columnText(s, Product::table(), "server_id", p), QString());

            const QString c = contact(s);
            push_effects::updateLocalVersion(s, "contact", c, 4);
            QCOMPARE(columnText(s, Contact::table(), "version", c), QString("4"));
            const QString salary = employeeSalary(s);
            // Nothing is read back for the salary; the step passes when the call returns without
            // an error, unlike the contact above, whose version becomes 4.
            push_effects::updateLocalVersion(s, "employee_salary", salary, 4);

            // The time is taken once and used for both the write and the comparison, so a second
            // passing in between cannot fail the test. The column holds whole seconds since the
            // epoch.
            const QDateTime now = QDateTime::currentDateTime();
            push_effects::applyStockCorrection(s, p, 12, now);
            QCOMPARE(columnText(s, Product::table(), "quantity", p), QString("12"));
            QCOMPARE(columnText(s, Product::table(), "last_synced", p),
                     QString::number(now.toSecsSinceEpoch()));
            // A missing row is updated nowhere, without an error.
            push_effects::markEntitySynced(s, "product", newId());
        }));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it, as the last line does.
LUMORA_TEST_GUILESS_MAIN(TestPushTranslationAndEffects)
#include "tst_push_translation_and_effects.moc"
