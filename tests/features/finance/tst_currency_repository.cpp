// The currency list: how a server list is read, where a start takes the list
// from (table, then the kept copy), the conversion rule, the in-memory edits,
// an addition stored and queued as one, and the base symbol.

#include "core/db/tables/currencies_table.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/money.h"
#include "core/utils/preferences.h"
#include "features/finance/data/currency_repository.h"
#include "features/finance/providers/currency_state.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QSignalSpy>

namespace {

// The literal goes to the parser as raw UTF-8 bytes, so Arabic names and currency signs can stand
// in the test text as they are.
JsonArray listOf(const char* json) {
    return parseJson(QByteArray(json)).toArray();
}

// Members are built in this order and destroyed in reverse: the queue needs the open database, and
// the database and the settings file both lie in the temporary directory, which must outlive them.
// A test function makes its own fixture, so no rows or kept list carry over between tests or data
// rows.
struct Fixture {
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    Preferences preferences{file.dir.filePath("settings.ini")};

    // Each call stands for one start of the application over the same table and settings. Loading
    // finishes later than construction, so the helper waits for loaded(). It ends the run with
    // qFatal because the QtTest check macros return without a value and cannot be used in a
    // function that returns one.
    std::unique_ptr<CurrencyRepository> open(bool withDatabase = true) {
        auto repository =
            std::make_unique<CurrencyRepository>(withDatabase ? &db : nullptr, preferences);
        if (!waitUntil([&] { return repository->loaded(); }))
            qFatal("the currencies did not load");
        return repository;
    }
    // Writes straight to the table, past the repository and the sync queue. The id is the code in
    // lower case, so "USD" is stored under "usd". A row meant for the list has to be inserted
    // before open(), which is when the list is read.
    void insert(const QString& code, const QString& symbol, double rate, bool base,
                qint64 places = 2) {
        auto row = CurrenciesCompanion::insert(code.toLower(), code, symbol);
        row.name = code;
        row.exchangeRate = rate;
        row.isBase = base;
        row.decimalPlaces = places;
        row.createdAt = QDateTime::currentDateTime();
        await(db.insert(Currency::table(), row));
    }
    QList<SyncQueueData> queued() { return await(db.select(db.syncQueue())); }
};

QStringList codes(const QList<CurrencyItem>& items) {
    QStringList list;
    for (const CurrencyItem& c : items)
        list << c.code;
    return list;
}

// The first match wins when two currencies share a code, and an unknown code gives an empty
// string. The conversion test relies on that empty result to recognise a missing currency.
QString idOf(const CurrencyRepository& repository, const QString& code) {
    for (const CurrencyItem& c : repository.items())
        if (c.code == code)
            return c.id;
    return {};
}

} // namespace

class TestCurrencyRepository : public QObject {
    Q_OBJECT

private slots:
    // One element per row, with the item it must become folded into a single text. A "-" in the
    // third place means the item has no Arabic name, as opposed to an empty one.
    void serverItemsAreRead_data() {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("expected");
        // expected: code|name|nameAr|symbol|rate|base|places|active
        QTest::newRow("plain keys") << R"({"id":7,"currency_code":"USD","name":"Dollar",
            "currency_symbol":"$","exchange_rate":3.75,"decimal_places":2})"
                                    << "USD|Dollar|-|$|3.75|0|2|1";
        // Name and symbol both fall back to the code, and a rate sent as text is read as a number.
        QTest::newRow("short keys, symbol from code") << R"({"code":"EUR","exchange_rate":"4.1"})"
                                                      << "EUR|EUR|-|EUR|4.1|0|2|1";
        // Without a rate there is nothing to convert by, so the currency gets rate 1 and is taken
        // as the base.
        QTest::newRow("no rate counts as base") << R"({"code":"SAR"})"
                                                << "SAR|SAR|-|SAR|1|1|2|1";
        // A text that is no number is handled like a missing rate, not like 0.
        QTest::newRow("unreadable rate counts as base") << R"({"code":"SAR","exchange_rate":"abc"})"
                                                        << "SAR|SAR|-|SAR|1|1|2|1";
        // The mark makes it the base although it has a rate. The item still keeps the 2; it is the
        // conversion that disregards it.
        QTest::newRow("marked base") << R"({"code":"AED","exchange_rate":2,"is_default":true})"
                                     << "AED|AED|-|AED|2|1|2|1";
        QTest::newRow("names as an object")
            << R"({"code":"JOD","name":{"en":"Dinar","ar":"دينار"},"exchange_rate":5})"
            << "JOD|Dinar|دينار|JOD|5|0|2|1";
        // The Arabic name is not borrowed for the main name: the code fills it, and the Arabic
        // text stays in its own field.
        QTest::newRow("object without en")
            << R"({"code":"JOD","name":{"ar":"دينار"},"exchange_rate":5})"
            << "JOD|JOD|دينار|JOD|5|0|2|1";
        // A real number is cut, not rounded: 2.7 gives 2 where rounding would give 3.
        QTest::newRow("places as a real")
            << R"({"code":"K","exchange_rate":2,"decimal_places":2.7})"
            << "K|K|-|K|2|0|2|1";
        QTest::newRow("places as a text")
            << R"({"code":"K","exchange_rate":2,"decimal_places":"3"})"
            << "K|K|-|K|2|0|3|1";
        // The text "2.5" gives 2, which is also the count for an element without the key.
        QTest::newRow("places not whole")
            << R"({"code":"K","exchange_rate":2,"decimal_places":"2.5"})"
            << "K|K|-|K|2|0|2|1";
        // When both keys are sent, status decides and is_active is not asked.
        QTest::newRow("status 0 wins over is_active 1")
            << R"({"code":"K","exchange_rate":2,"status":0,"is_active":1})"
            << "K|K|-|K|2|0|2|0";
        QTest::newRow("is_active false") << R"({"code":"K","exchange_rate":2,"is_active":false})"
                                         << "K|K|-|K|2|0|2|0";
    }
    // Joining the fields makes one comparison cover the whole item, and a failure prints all of
    // them side by side.
    void serverItemsAreRead() {
        QFETCH(QString, element);
        QFETCH(QString, expected);
        Fixture f;
        auto repository = f.open();
        // The element is wrapped in brackets because the repository takes a whole list, even for
        // one currency.
        repository->loadFromServer(parseJson("[" + element.toUtf8() + "]").toArray());
        QCOMPARE(repository->items().size(), 1);
        const CurrencyItem c = repository->items().first();
        const QString read = QStringList{c.code,
                                         c.name,
                                         c.nameAr.value_or("-"),
                                         c.symbol,
                                         QString::number(c.exchangeRate),
                                         c.isBase ? "1" : "0",
                                         QString::number(c.decimalPlaces),
                                         c.isActive ? "1" : "0"}
                                 .join('|');
        QCOMPARE(read, expected);
        // A currency read from the server starts its history with one entry at its current rate.
        // Later rate changes add to it.
        QCOMPARE(c.history.size(), 1);
        QCOMPARE(c.history.first().rate, c.exchangeRate);
    }

    void aServerListReplacesTheListAndIsKept() {
        Fixture f;
        f.insert("USD", "$", 3.75, false);
        auto repository = f.open();
        QCOMPARE(codes(repository->items()), QStringList{"USD"});
        // Remembered to show below that the SYP which takes this place in the list does not
        // inherit the id of the USD row.
        const QString before = repository->items().first().id;
        repository->loadFromServer(listOf(R"([{"id":1,"code":"SYP","symbol":"ل.س"}])"));
        QCOMPARE(codes(repository->items()), QStringList{"SYP"});
        // The copy is compact JSON with the keys in the order they were received, so it can be
        // compared as text.
        QCOMPARE(f.preferences.text(CurrencyRepository::cacheKey),
                 QString::fromUtf8(R"([{"id":1,"code":"SYP","symbol":"ل.س"}])"));

        QVERIFY(repository->items().first().id != before);

        // A currency pulled again keeps its local id: by the server's id,
        // whatever its code now, else by its code; a new one gets its own.
        const QString syp = repository->items().first().id;
        // SYP becomes SYR under the same server id 1, so the match has to come from the id. EUR
        // arrives without a server id and is new.
        repository->loadFromServer(
            listOf(R"([{"id":1,"code":"SYR","symbol":"ل.س"},{"code":"EUR"}])"));
        QCOMPARE(repository->items().first().id, syp);
        const QString eur = idOf(*repository, "EUR");
        QVERIFY(eur != syp && !eur.isEmpty());
        // Three cases in one list: EUR now has server id 7 but is found by its code, SYR is found
        // by id 1, and the second SYR has the right code but another server id. The new order also
        // shows that local ids follow the currency and not the position.
        repository->loadFromServer(
            listOf(R"([{"code":"EUR","id":7},{"id":1,"code":"SYR"},{"id":2,"code":"SYR"}])"));
        QCOMPARE(repository->items().at(0).id, eur);
        QCOMPARE(repository->items().at(1).id, syp);
        // A local id may be given to one item only. If the second SYR matched by code as well, two
        // items would share an id and a lookup by id could not tell them apart.
        QVERIFY(repository->items().at(2).id != syp);
        // Puts the list and the copy back to one known currency, so the refused list below has
        // something definite to leave unchanged.
        repository->loadFromServer(listOf(R"([{"id":1,"code":"SYP","symbol":"ل.س"}])"));

        // An element that is not an object changes neither the list nor the copy.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 repository->loadFromServer(listOf(R"([{"code":"X"}, 5])")));
        // X is a valid element and stands before the faulty one, yet it is not taken either: a
        // list is accepted whole or not at all.
        QCOMPARE(codes(repository->items()), QStringList{"SYP"});
        QCOMPARE(f.preferences.text(CurrencyRepository::cacheKey),
                 QString::fromUtf8(R"([{"id":1,"code":"SYP","symbol":"ل.س"}])"));
    }

    void aStartReadsTheTableElseTheKeptList() {
        Fixture f;
        // Nothing anywhere: an empty list without a base symbol.
        auto empty = f.open();
        QVERIFY(empty->items().isEmpty());
        QCOMPARE(empty->baseSymbol(), QString());

        // The kept text has to be set before open(), because it is read during loading. TRY has no
        // base mark and no symbol: its rate is 1, and its code serves as the base symbol.
        f.preferences.setText(CurrencyRepository::cacheKey,
                              R"([{"code":"TRY","exchange_rate":1},{"code":"USD","rate":2}])");
        auto fromCache = f.open();
        QCOMPARE(codes(fromCache->items()), (QStringList{"TRY", "USD"}));
        QCOMPARE(fromCache->baseSymbol(), QString("TRY"));

        // A kept list that is not JSON leaves the list empty.
        f.preferences.setText(CurrencyRepository::cacheKey, "[{");
        // This repository lives only for the statement, so the next steps start from the settings
        // and the table alone.
        QVERIFY(f.open()->items().isEmpty());

        // Rows in the table win over the kept list, in table order.
        f.preferences.setText(CurrencyRepository::cacheKey, R"([{"code":"TRY"}])");
        // From here the table has rows, while the kept list still names TRY. TRY must not be mixed
        // into the result.
        f.insert("SAR", "ر.س", 1, true);
        f.insert("USD", "$", 3.75, false);
        auto fromTable = f.open();
        QCOMPARE(codes(fromTable->items()), (QStringList{"SAR", "USD"}));
        // A stored row, too, begins with a single history entry.
        QCOMPARE(fromTable->items().at(1).history.size(), 1);

        // Without a database only the kept list is read.
        QCOMPARE(codes(f.open(false)->items()), QStringList{"TRY"});
    }

    // The amount is multiplied by the source rate and divided by the target rate, with the base
    // counting as 1. The rates in the test are X 3.75, Y 0.5, Z 0 and N -4.
    void conversionGoesThroughTheBase_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("expected");
        // 10 * 3.75 / 1 = 37.5. Using the base's stored rate of 2 would give 18.75.
        QTest::newRow("X to base") << "X"
                                   << "B" << 10.0 << 37.5;
        // 10 * 3.75 = 37.5 in the base, then 37.5 / 0.5 = 75.
        QTest::newRow("X to Y") << "X"
                                << "Y" << 10.0 << 75.0;
        // 37.5 / 3.75 = 10. With the stored rate of 2 for the base the result would be 20.
        QTest::newRow("base to X divides only") << "B"
                                                << "X" << 37.5 << 10.0;
        QTest::newRow("same currency, whatever its rate") << "X"
                                                          << "X" << 100.0 << 100.0;
        // A division by 0 would give infinity in floating point; the rule answers 0 instead.
        QTest::newRow("to a rate of 0") << "X"
                                        << "Z" << 10.0 << 0.0;
        // Plain arithmetic would give 10 * 3.75 / -4 = -9.375. A rate that is not above 0 cannot
        // be a target, so the answer is 0.
        QTest::newRow("to a negative rate") << "X"
                                            << "N" << 10.0 << 0.0;
        // An id that is not in the list gives 0, not an error.
        QTest::newRow("from a missing currency") << "gone"
                                                 << "X" << 10.0 << 0.0;
        QTest::newRow("to a missing currency") << "X"
                                               << "gone" << 10.0 << 0.0;
    }
    void conversionGoesThroughTheBase() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, amount);
        QFETCH(double, expected);
        Fixture f;
        auto repository = f.open();
        // The base currency is stored with a rate of 2: it still converts as 1.
        repository->loadFromServer(listOf(R"([
            {"code":"B","exchange_rate":2,"is_base":1},{"code":"X","exchange_rate":3.75},
            {"code":"Y","exchange_rate":0.5},{"code":"Z","exchange_rate":0},
            {"code":"N","exchange_rate":-4}])"));
        // A code that is not in the list is handed on as it stands, so "gone" reaches convert() as
        // an id that no currency has.
        const auto id = [&](const QString& code) {
            const QString found = idOf(*repository, code);
            return found.isEmpty() ? code : found;
        };
        // QCOMPARE allows doubles a small relative tolerance, so rounding in the multiplication
        // and division does not fail the row.
        QCOMPARE(repository->convert(id(from), id(to), amount), expected);
    }

    void theConverterStartsWithTheFirstChoices() {
        Fixture f;
        auto repository = f.open();
        // SAR has no rate and so is the base. OFF is inactive and stands between the other two, so
        // a choice made by position in the full list would pick it.
        repository->loadFromServer(listOf(R"([{"code":"SAR"},
            {"code":"OFF","exchange_rate":9,"status":0},{"code":"USD","exchange_rate":3.75}])"));
        CurrencyScreenState state;
        const QList<CurrencyItem> choices = converterChoices(repository->items());
        QCOMPARE(codes(choices), (QStringList{"SAR", "USD"}));
        // The history offers neither inactive currencies nor the base, whose rate is not edited.
        QCOMPARE(codes(historyChoices(repository->items())), QStringList{"USD"});
        // The first choice becomes "from" and the second "to", as long as the state has none yet.
        chooseFirstCurrencies(state, choices);
        QCOMPARE(state.fromId(), idOf(*repository, "SAR"));
        QCOMPARE(state.toId(), idOf(*repository, "USD"));
        // No amount has been entered yet, which converts to 0.
        QCOMPARE(convertedAmount(*repository, state), 0.0);
        state.setAmount(7.5);
        // 7.5 SAR at rate 1, divided by 3.75, is 2 USD.
        QCOMPARE(convertedAmount(*repository, state), 2.0);
        state.swap();
        // After the swap the same 7.5 counts as USD: 7.5 * 3.75 = 28.125.
        QCOMPARE(convertedAmount(*repository, state), 28.125);
        // A choice made stays, and a list pulled again converts the same
        // choices at its rates.
        chooseFirstCurrencies(state, choices);
        // SAR is still the first choice, so a state that was filled again would show SAR here.
        QCOMPARE(state.fromId(), idOf(*repository, "USD"));
        // The elements carry no server id, so the two currencies keep their local ids through
        // their codes. The state stores ids alone, which is why it still finds them: 7.5 * 3 =
        // 22.5.
        repository->loadFromServer(listOf(R"([{"code":"SAR"},{"code":"USD","exchange_rate":3}])"));
        chooseFirstCurrencies(state, converterChoices(repository->items()));
        QCOMPARE(state.fromId(), idOf(*repository, "USD"));
        QCOMPARE(convertedAmount(*repository, state), 22.5);

        // One active currency: it is "from", nothing is "to".
        CurrencyScreenState alone;
        repository->loadFromServer(listOf(R"([{"code":"SAR"}])"));
        chooseFirstCurrencies(alone, converterChoices(repository->items()));
        QCOMPARE(alone.fromId(), idOf(*repository, "SAR"));
        QCOMPARE(alone.toId(), std::nullopt);
    }

    void theListTabFilters() {
        Fixture f;
        auto repository = f.open();
        repository->loadFromServer(listOf(R"([{"code":"USD","name":"US Dollar","exchange_rate":3},
            {"code":"EUR","name":{"en":"Euro","ar":"يورو"},"exchange_rate":4},
            {"code":"OFF","name":"Dollar off","exchange_rate":2,"is_active":0}])"));
        // An empty search lets everything active through. OFF stays hidden in every case here,
        // even where its name matches.
        QCOMPARE(codes(filterCurrencies(repository->items(), "")), (QStringList{"USD", "EUR"}));
        // Case does not matter. "Dollar off" contains the text too, but it is inactive.
        QCOMPARE(codes(filterCurrencies(repository->items(), "DOLL")), QStringList{"USD"});
        QCOMPARE(codes(filterCurrencies(repository->items(), "eu")), QStringList{"EUR"});
        // The Arabic name is searched as well as the main one.
        QCOMPARE(codes(filterCurrencies(repository->items(), QString::fromUtf8("يور"))),
                 QStringList{"EUR"});
    }

    void editsActOnTheListAlone() {
        Fixture f;
        f.insert("SAR", "ر.س", 1, true);
        f.insert("USD", "$", 3.75, false);
        auto repository = f.open();
        const QString usd = idOf(*repository, "USD");
        const QString sar = idOf(*repository, "SAR");
        // Attached after loading, so the signals counted are those of the edits below.
        QSignalSpy changes(repository.get(), &CurrencyRepository::changed);

        repository->updateRate(usd, 3.8);
        // The same rate again is still an entry of its own: 3.75 from the start, then 3.8 twice,
        // makes three.
        repository->updateRate(usd, 3.8);
        const CurrencyItem rerated = *repository->find(usd);
        QCOMPARE(rerated.exchangeRate, 3.8);
        QCOMPARE(rerated.history.size(), 3);
        QCOMPARE(rerated.history.last().rate, 3.8);
        QCOMPARE(rerated.history.first().rate, 3.75);

        repository->update(usd, "Dollar", QString::fromUtf8("دولار"), "US$", 3);
        // No Arabic name means "leave it as it is", so the one set by the line before has to
        // survive.
        repository->update(usd, "Dollar", std::nullopt, "US$", 3);
        QCOMPARE(repository->find(usd)->nameAr, QString::fromUtf8("دولار"));
        QCOMPARE(repository->find(usd)->decimalPlaces, 3);

        // SAR is the base, and the request to remove it is ignored without a signal.
        repository->remove(sar);
        QCOMPARE(codes(repository->items()), (QStringList{"SAR", "USD"}));
        repository->remove(usd);
        QCOMPARE(codes(repository->items()), QStringList{"SAR"});
        // Two rate changes, two updates and the removal of USD make five. The refused removal of
        // SAR adds none.
        QCOMPARE(changes.size(), 5);

        // Nothing of it reached the table or the queue: a new start reads the rows.
        QVERIFY(f.queued().isEmpty());
        auto restarted = f.open();
        QCOMPARE(codes(restarted->items()), (QStringList{"SAR", "USD"}));
        // The id still works in the second repository because it is the id of the stored row.
        QCOMPARE(restarted->find(usd)->exchangeRate, 3.75);
        QCOMPARE(restarted->find(usd)->history.size(), 1);
    }

    void anAdditionIsStoredAndQueuedAsOne() {
        Fixture f;
        auto repository = f.open();
        // The code goes in as lower case and comes back as "USD" in the list, the row and the
        // queued payload alike.
        const QString id =
            await(repository->add("usd", "Dollar", QString::fromUtf8("دولار"), "$", 3.75, 2));
        const CurrencyItem added = *repository->find(id);
        QCOMPARE(added.code, QString("USD"));
        QVERIFY(!added.isBase);
        const auto rows = await(f.db.select(Currency::table()));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().id, id);
        QCOMPARE(rows.first().currencyCode, QString("USD"));
        // The row stays marked as not synced while its queue entry waits to be sent.
        QVERIFY(!rows.first().synced);
        const auto queued = f.queued();
        QCOMPARE(queued.size(), 1);
        QCOMPARE(queued.first().entityType, QString("currency"));
        QCOMPARE(queued.first().entityId, id);
        QCOMPARE(queued.first().endpoint, QString("/currency/store"));
        // Compared as text, so the order of the keys counts as well. The country is sent empty,
        // and the Arabic name given to add() is not part of the payload.
        QCOMPARE(queued.first().payload,
                 QString(R"({"country":"","currency_code":"USD","currency_symbol":"$",)"
                         R"("exchange_rate":3.75,"name":"Dollar","decimal_places":2})"));

        // A queue that refuses stores nothing and leaves the list as it was.
        await(f.db.run([](Session& s) {
            // In SQLite, ABORT undoes just the failing statement and leaves an open transaction
            // standing. That no currency row remains therefore has to come from the addition
            // itself, which must treat row and queue entry as one unit.
            s.customStatement("CREATE TRIGGER refuse_queue BEFORE INSERT ON sync_queue "
                              "BEGIN SELECT RAISE(ABORT, 'queue refused'); END");
        }));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 await(repository->add("eur", "Euro", {}, "€", 4.1, 2)));
        QCOMPARE(codes(repository->items()), QStringList{"USD"});
        QCOMPARE(await(f.db.select(Currency::table())).size(), 1);
    }

    // The symbol shown and the digits money rounds to come from one currency.
    void theBaseSymbolNamesTheRoundingCurrency() {
        // Three decimal places instead of the usual two, so the rounding check below cannot pass
        // on a default.
        Fixture f;
        f.insert("KWD", "د.ك", 1, true, 3);
        auto repository = f.open();
        // The symbol is waited for because loaded() speaks for the list and the symbol may arrive
        // after it.
        QTRY_COMPARE(repository->baseSymbol(), QString::fromUtf8("د.ك"));
        QCOMPARE(await(f.db.run([](Session& s) { return money::baseDecimalPlaces(s); })), 3);

        // A pulled list whose first base is another currency does not move the
        // symbol away from the row the rounding reads.
        repository->loadFromServer(listOf(R"([{"code":"SAR","symbol":"ر.س"},{"code":"KWD"}])"));
        // SAR has no rate, so it is the first base in the new list, and its symbol would show here
        // if the list decided.
        QCOMPARE(repository->baseSymbol(), QString::fromUtf8("د.ك"));

        // A new base row is followed.
        QSignalSpy changed(repository.get(), &CurrencyRepository::baseSymbolChanged);
        await(
            f.db.customUpdate("UPDATE currencies SET currency_symbol = 'KD'", {}, {"currencies"}));
        QTRY_COMPARE(repository->baseSymbol(), QString("KD"));
        // One change of the row gives one signal, with no passing value in between.
        QCOMPARE(changed.size(), 1);

        // Without a base row, the list's first base gives it.
        await(f.db.customUpdate("UPDATE currencies SET is_base = 0", {}, {"currencies"}));
        // No row is marked as base any more, so the list pulled above decides again, and SAR is
        // its first base.
        QTRY_COMPARE(repository->baseSymbol(), QString::fromUtf8("ر.س"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so moc's output for
// it has to be included below.
LUMORA_TEST_MAIN(TestCurrencyRepository)
#include "tst_currency_repository.moc"
