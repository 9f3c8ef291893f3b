// Variants read by change time, from servers that write their times in
// other forms and cap their pages: records that share one change time at a
// page's cut all arrive, as do records made at that time after a pull, and
// a tie no page of the server reaches is told as not read whole.

#include "support/await.h"
#include "support/sync_test_fixture.h"
#include "support/test_main.h"

#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

namespace {

using PayloadReaders::textForm;

// 2026-03-01T10:00:00Z: the server's times are counted in units from it.
constexpr qint64 epochBase = 1772359200;

// How a server writes its change times.
struct TimeForm {
    enum class Kind { iso, number, real, mail };
    Kind kind = Kind::iso;
    // Digits after the second; a unit of the last one is the server's tick.
    int digits = 0;
    QString separator = QStringLiteral("T");
    // "Z", an offset as written ("+03:00", "-0500") or nothing.
    QString zone{};

    qint64 nanosPerTick() const {
        qint64 nanos = 1'000'000'000;
        for (int i = 0; i < digits; ++i)
            nanos /= 10;
        return nanos;
    }
    int offsetMinutes() const {
        static const QRegularExpression offset(R"(^([+-])(\d{2}):?(\d{2})$)");
        const QRegularExpressionMatch match = offset.match(zone);
        if (!match.hasMatch())
            return 0;
        const int minutes = match.captured(2).toInt() * 60 + match.captured(3).toInt();
        return match.captured(1) == QLatin1String("-") ? -minutes : minutes;
    }

    // The time `tick` units after the base, as the server writes it.
    JsonValue write(qint64 tick) const {
        const qint64 perSecond = 1'000'000'000 / nanosPerTick();
        const qint64 seconds = tick / perSecond;
        const QString fraction =
            digits > 0 ? QString("%1").arg(tick % perSecond, digits, 10, QChar('0')) : QString();
        if (kind == Kind::number)
            return JsonValue(epochBase + seconds);
        if (kind == Kind::real)
            return JsonValue(QString("%1.%2").arg(epochBase + seconds).arg(fraction).toDouble());
        const QDateTime utc = QDateTime::fromSecsSinceEpoch(epochBase + seconds, QTimeZone::utc());
        if (kind == Kind::mail)
            return JsonValue(utc.toString(Qt::RFC2822Date));
        const QDateTime wall = utc.addSecs(offsetMinutes() * 60);
        return JsonValue(wall.toString("yyyy-MM-dd") + separator + wall.toString("HH:mm:ss") +
                         (digits > 0 ? "." + fraction : QString()) + zone);
    }

    // Nanoseconds after the base of a time asked for in any form this test
    // writes (the server reads what it wrote, and what is one tick before).
    static std::optional<qint64> read(const QString& text) {
        static const QRegularExpression iso(
            R"(^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}:\d{2})(?:\.(\d{1,9}))?(Z|[+-]\d{2}:?\d{2})?$)");
        static const QRegularExpression decimal(R"(^(\d+)(?:\.(\d+))?$)");
        const auto nanosOf = [](QString fraction) {
            return fraction.leftJustified(9, QChar('0')).left(9).toLongLong();
        };
        if (const QRegularExpressionMatch match = iso.match(text); match.hasMatch()) {
            QDateTime utc = QDateTime::fromString(match.captured(1) + "T" + match.captured(2),
                                                  "yyyy-MM-ddTHH:mm:ss");
            utc.setTimeZone(QTimeZone::utc());
            const TimeForm zoned{.zone = match.captured(4)};
            const qint64 seconds = utc.toSecsSinceEpoch() - zoned.offsetMinutes() * 60;
            return (seconds - epochBase) * 1'000'000'000 + nanosOf(match.captured(3));
        }
        if (const QRegularExpressionMatch match = decimal.match(text); match.hasMatch())
            return (match.captured(1).toLongLong() - epochBase) * 1'000'000'000 +
                   nanosOf(match.captured(2));
        const QDateTime mail = QDateTime::fromString(text, Qt::RFC2822Date);
        if (mail.isValid())
            return (mail.toSecsSinceEpoch() - epochBase) * 1'000'000'000;
        return std::nullopt;
    }
};

// A server's variants by change time: those changed after `updated_since`,
// by change time then id, at most `limit` (and at most `cap` when it caps
// its pages), the page by number (`offset`) when it reads one. An answer cut
// short tells the time of its last variant, else the server's last change.
struct VariantServer {
    TimeForm form;
    int cap = 0;
    bool readsPageNumbers = true;
    // Change time (in ticks) and id, in the server's order.
    QList<std::pair<qint64, qint64>> variants{};

    void add(qint64 tick, int count) {
        const qint64 first = variants.isEmpty() ? 1 : variants.back().second + 1;
        for (qint64 id = first; id < first + count; ++id)
            variants.append({tick, id});
        std::sort(variants.begin(), variants.end());
    }

    FakeResponse answer(const RecordedRequest& request) const {
        qsizetype limit = request.query.queryItemValue("limit").toLongLong();
        if (cap > 0)
            limit = std::min<qsizetype>(limit, cap);
        const QString since = request.query.queryItemValue("updated_since", QUrl::FullyDecoded);
        std::optional<qint64> after;
        if (!since.isEmpty()) {
            after = TimeForm::read(since);
            if (!after)
                return FakeResponse::json(422, JsonObject{{"message", "unreadable time " + since}});
        }
        const qsizetype page =
            readsPageNumbers
                ? std::max<qsizetype>(1, request.query.queryItemValue("offset").toLongLong())
                : 1;
        QList<std::pair<qint64, qint64>> listed;
        for (const auto& variant : variants)
            if (!after || variant.first * form.nanosPerTick() > *after)
                listed.append(variant);
        const qsizetype first = (page - 1) * limit;
        JsonArray sent;
        for (qsizetype i = first; i < std::min(first + limit, listed.size()); ++i)
            sent.append(JsonObject{{"id", listed[i].second},
                                   {"product_id", 1},
                                   {"name", QString("Size %1").arg(listed[i].second)},
                                   {"status", 1}});
        const bool cut = listed.size() > first + limit;
        const qint64 told = cut ? listed[first + limit - 1].first : variants.back().first;
        return FakeResponse::json(
            200, JsonObject{{"variants", sent}, {"server_time", form.write(told)}});
    }
};

qint64 count(AppDatabase& db, const QString& sql) {
    return awaitTask(db.run([sql](Session& s) { return sqlToInteger(s.scalar(sql)); }));
}

// The fixture with the product every variant belongs to, its variants'
// pull time at the server's base time.
void holdProduct(SyncTestFixture& f, const TimeForm& form) {
    awaitTask(f.db.run([](Session& s) {
        auto product = ProductsCompanion::insert("product-1", "Tea", 1.0);
        product.serverId = QString("1");
        s.insert(Product::table(), product);
    }));
    f.preferences.setText("sync_ts_product_variants", textForm(form.write(0)));
}

// Variants the till holds: their number, or -1 when one is held twice.
qint64 heldOnce(SyncTestFixture& f) {
    const qint64 rows = count(f.db, "SELECT COUNT(*) FROM product_variants");
    return rows == count(f.db, "SELECT COUNT(DISTINCT server_id) FROM product_variants") ? rows
                                                                                         : -1;
}

} // namespace

Q_DECLARE_METATYPE(TimeForm)

class TestPullTies : public QObject {
    Q_OBJECT
private slots:
    void everyVariantOfATieArrives_data();
    void everyVariantOfATieArrives();
    void aTieNoPageReachesIsToldNotReadWhole_data();
    void aTieNoPageReachesIsToldNotReadWhole();
    void aTieThatMovesBetweenItsPagesIsReadAgain_data();
    void aTieThatMovesBetweenItsPagesIsReadAgain();
};

void TestPullTies::aTieThatMovesBetweenItsPagesIsReadAgain_data() {
    QTest::addColumn<int>("tie");
    QTest::addColumn<QString>("change");
    for (const int tie : {250, 3300})
        for (const char* change : {"changed", "deleted", "created"})
            QTest::addRow("%d sharing a time, one %s", tie, change) << tie << QString(change);
}

// 30 variants, then `tie` changed by one statement, then 30 more. As the
// second page of the tie is asked for, one of its first page is changed
// again (its time moves past the tie), deleted, or one is created at the
// tie's time: the first variant of that page slides back onto the page read.
// The tie is read again before the reading goes past it, and every variant
// the server holds arrives once.
void TestPullTies::aTieThatMovesBetweenItsPagesIsReadAgain() {
    QFETCH(int, tie);
    QFETCH(QString, change);
    const TimeForm form{.digits = 3, .zone = "Z"};
    VariantServer server{.form = form};
    constexpr qint64 tieTick = 1000;
    for (qint64 tick = tieTick - 30; tick < tieTick; ++tick)
        server.add(tick, 1);
    server.add(tieTick, tie);
    for (qint64 tick = tieTick + 1; tick <= tieTick + 30; ++tick)
        server.add(tick, 1);
    SyncTestFixture f;
    holdProduct(f, form);
    bool changed = false;
    f.serve("/product-variant/list", [&](const RecordedRequest& request) {
        if (!changed && request.query.queryItemValue("offset") == QLatin1String("2")) {
            changed = true;
            // The tenth variant of the tie.
            const qsizetype tenth = 30 + 9;
            if (change == QLatin1String("changed")) {
                server.variants[tenth].first = tieTick + 31;
                std::sort(server.variants.begin(), server.variants.end());
            } else if (change == QLatin1String("deleted")) {
                server.variants.removeAt(tenth);
            } else {
                server.add(tieTick, 1);
            }
        }
        return server.answer(request);
    });

    awaitTask(f.service->syncProductVariants());
    QVERIFY(changed);
    const qint64 held = heldOnce(f);
    QVERIFY(held >= server.variants.size());
    for (const auto& [tick, id] : std::as_const(server.variants))
        QCOMPARE(count(f.db, QString("SELECT COUNT(*) FROM product_variants WHERE server_id = "
                                     "'%1'")
                                 .arg(id)),
                 1);
    QCOMPARE(f.preferences.text("sync_ts_product_variants"),
             std::optional(textForm(form.write(server.variants.back().first))));
}

void TestPullTies::everyVariantOfATieArrives_data() {
    QTest::addColumn<TimeForm>("form");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("tie");
    using Kind = TimeForm::Kind;
    const QList<std::pair<const char*, TimeForm>> forms{
        {"whole seconds, T, Z", {.digits = 0, .zone = "Z"}},
        {"whole seconds, space, no zone", {.digits = 0, .separator = " "}},
        {"1 digit, T, +03:00", {.digits = 1, .zone = "+03:00"}},
        {"3 digits, T, Z", {.digits = 3, .zone = "Z"}},
        {"3 digits, space, -0500", {.digits = 3, .separator = " ", .zone = "-0500"}},
        {"6 digits, T, Z", {.digits = 6, .zone = "Z"}},
        {"6 digits, space, +05:30", {.digits = 6, .separator = " ", .zone = "+05:30"}},
        {"9 digits, T, Z", {.digits = 9, .zone = "Z"}},
        {"a number of seconds", {.kind = Kind::number}},
        {"a number with 2 digits", {.kind = Kind::real, .digits = 2}},
        {"a mail date, which cannot be stepped", {.kind = Kind::mail}},
    };
    // 250 share one time, and more than 16 of the server's pages do (3,300
    // with pages of 200 as asked).
    for (const auto& [name, form] : forms)
        for (const int cap : {0, 100, 50})
            for (const int tie : {250, 16 * (cap ? cap : 200) + 100})
                QTest::addRow(
                    "%s, %s, %d sharing a time", name,
                    cap ? qPrintable(QString("at most %1 a page").arg(cap)) : "pages as asked", tie)
                    << form << cap << tie;
}

// 30 variants changed one after another, then `tie` changed by one
// statement: the first pull's page cuts fall among them. Then 20 more are
// changed in that same tick, after the pull, and 30 after them: the next
// pull brings those too. Every variant is held once.
void TestPullTies::everyVariantOfATieArrives() {
    QFETCH(TimeForm, form);
    QFETCH(int, cap);
    QFETCH(int, tie);
    VariantServer server{.form = form, .cap = cap};
    constexpr qint64 tieTick = 1000;
    for (qint64 tick = tieTick - 30; tick < tieTick; ++tick)
        server.add(tick, 1);
    server.add(tieTick, tie);
    SyncTestFixture f;
    holdProduct(f, form);
    f.serve("/product-variant/list",
            [&server](const RecordedRequest& request) { return server.answer(request); });
    const bool steps = form.kind != TimeForm::Kind::mail;

    awaitTask(f.service->syncProductVariants());
    QCOMPARE(heldOnce(f), 30 + tie);
    if (steps)
        QCOMPARE(f.preferences.text("sync_ts_product_variants"),
                 std::optional(textForm(form.write(tieTick))));

    server.add(tieTick, 20);
    for (qint64 tick = tieTick + 1; tick <= tieTick + 30; ++tick)
        server.add(tick, 1);
    awaitTask(f.service->syncProductVariants());
    QCOMPARE(heldOnce(f), 30 + tie + 50);
    if (steps)
        QCOMPARE(f.preferences.text("sync_ts_product_variants"),
                 std::optional(textForm(form.write(tieTick + 30))));
}

void TestPullTies::aTieNoPageReachesIsToldNotReadWhole_data() {
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("tie");
    QTest::addColumn<int>("after");
    QTest::newRow("pages as asked, 3,300 sharing a time") << 0 << 3300 << 0;
    QTest::newRow("at most 100 a page, 150 sharing a time, 5 after them") << 100 << 150 << 5;
}

// A server that reads no page number: 3,300 variants of one change time are
// more than its largest page holds; or its pages hold at most 100 where 200
// are asked, and 150 share one time: a page of repeats may be cut among
// them. The full sync's log and closing state tell the variants as not read
// whole, and their pull time stays.
void TestPullTies::aTieNoPageReachesIsToldNotReadWhole() {
    QFETCH(int, cap);
    QFETCH(int, tie);
    QFETCH(int, after);
    const TimeForm form{.digits = 3, .zone = "Z"};
    VariantServer server{.form = form, .cap = cap, .readsPageNumbers = false};
    server.add(1000, tie);
    for (int tick = 1001; tick <= 1000 + after; ++tick)
        server.add(tick, 1);
    SyncTestFixture f;
    holdProduct(f, form);
    f.serve("/product/list",
            listAnswer("products", JsonArray{JsonObject{{"id", 1}, {"name", "Tea"}}}));
    f.serve("/product-variant/list",
            [&server](const RecordedRequest& request) { return server.answer(request); });
    QList<std::pair<QString, std::optional<QString>>> pulls;
    f.service->onPullLog = [&](const QString& kind, int, const std::optional<QString>& error) {
        pulls.append({kind, error});
    };
    SyncStateHolder state;
    awaitTask(f.service->syncAll(state));

    std::optional<QString> error = QStringLiteral("not logged");
    for (const auto& [kind, told] : pulls)
        if (kind == QLatin1String("product_variant"))
            error = told;
    QVERIFY(error);
    QVERIFY2(error->contains("could not be read whole"), qPrintable(*error));
    QCOMPARE(f.preferences.text("sync_ts_product_variants"),
             std::optional(textForm(form.write(0))));
    QCOMPARE(state.state().notReadWhole, std::optional(QStringList{"product_variants"}));

    // Once the server reads page numbers, the next run reads them whole and
    // its closing state says so.
    server.readsPageNumbers = true;
    awaitTask(f.service->syncAll(state));
    QCOMPARE(heldOnce(f), tie + after);
    QCOMPARE(state.state().notReadWhole, std::optional(QStringList()));
}

LUMORA_TEST_GUILESS_MAIN(TestPullTies)
#include "tst_pull_ties.moc"
