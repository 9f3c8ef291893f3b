// Product pictures from web addresses, served over loopback TLS by the fake
// server, and from picture files, shown by real tiles on the offscreen platform.

#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "features/products/ui/widgets/product_list_tile.h"
#include "shared/widgets/network_image_loader.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace catalogue_records;
using namespace std::chrono_literals;

namespace {

QByteArray pngOf(QSize size, QColor color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

FakeResponse picture(QSize size, QColor color) {
    return FakeResponse::text(200, pngOf(size, color), "image/png");
}

// The colour in the middle of the tile's picture box.
QColor pictureColour(ProductListTile* tile) {
    auto* label = tile->findChild<QLabel*>("productPicture");
    const QImage shown = label->pixmap().toImage();
    return shown.pixelColor(shown.width() / 2, shown.height() / 2);
}

Product productWithPicture(const QString& address) {
    Product product;
    product.id = newId();
    product.name = "Tea";
    product.image = address;
    return product;
}

} // namespace

class TestProductPictures : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> env;

    QString address(const QString& path) const { return "https://" + env->tenantDomain() + path; }
    qsizetype fetches(const QString& path) const { return env->server.requestsTo(path).size(); }

private slots:
    void init() { env = std::make_unique<ApiTestEnvironment>(); }
    void cleanup() { env.reset(); }

    // Through the list screen: every tile of one address shares one fetch,
    // and tiles drawn again (a reload) take the picture from the cache.
    void listShowsWebPicturesFromOneFetch() {
        env->server.on("GET", "/images/tea.png", picture({80, 60}, Qt::red));
        AppFixture fixture("en", nullptr, env->environment);
        AppDatabase& db = fixture.ctx().database();
        product(db, {.name = "Tea", .image = address("/images/tea.png")});
        product(db, {.name = "Tea, large", .image = address("/images/tea.png")});
        product(db, {.name = "Water", .image = address("/images/missing.png")});
        product(db, {.name = "Bread", .image = QString()});
        ProductListScreen screen(fixture.ctx());
        screen.resize(720, 560);
        screen.show();
        QTRY_COMPARE(screen.tiles().size(), 4);
        const auto byName = [&](const QString& name) {
            for (ProductListTile* tile : screen.tiles())
                if (tile->product().name == name)
                    return tile;
            return static_cast<ProductListTile*>(nullptr);
        };
        QTRY_VERIFY(!byName("Tea")->showsPlaceholder());
        QTRY_VERIFY(!byName("Tea, large")->showsPlaceholder());
        QCOMPARE(pictureColour(byName("Tea")), QColor(Qt::red));
        QTRY_COMPARE(fetches("/images/missing.png"), 1);
        QTest::qWait(50);
        QVERIFY(byName("Water")->showsPlaceholder());
        QVERIFY(byName("Bread")->showsPlaceholder());
        QCOMPARE(fetches("/images/tea.png"), 1);
        QDir().mkpath("screenshots");
        QVERIFY(screen.grab().save("screenshots/product_list_pictures.png"));

        const QPointer<ProductListTile> before = byName("Tea");
        screen.list().reload();
        QTRY_VERIFY(before.isNull());
        QTRY_COMPARE(screen.tiles().size(), 4);
        QVERIFY(!byName("Tea")->showsPlaceholder());
        QCOMPARE(pictureColour(byName("Tea")), QColor(Qt::red));
        QCOMPARE(fetches("/images/tea.png"), 1);
    }

    void failuresKeepThePlaceholder_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<qint64>("maxBytes");
        const qint64 usual = NetworkImageLoader::Limits{}.maxDownloadBytes;
        QTest::newRow("not found")
            << FakeResponse::json(404, JsonObject{{"message", "nope"}}) << usual;
        QTest::newRow("not a picture")
            << FakeResponse::text(200, "<html>hello</html>", "image/png") << usual;
        QTest::newRow("connection closed") << FakeResponse::closed() << usual;
        QTest::newRow("larger than allowed") << picture({64, 64}, Qt::red) << qint64(16);
    }
    void failuresKeepThePlaceholder() {
        QFETCH(FakeResponse, answer);
        QFETCH(qint64, maxBytes);
        NetworkImageLoader::Limits limits;
        limits.maxDownloadBytes = maxBytes;
        env->server.on("GET", "/images/p.png", answer);
        NetworkImageLoader images(env->environment, limits);
        QSignalSpy failed(&images, &NetworkImageLoader::failed);
        ProductListTile tile(productWithPicture(address("/images/p.png")), 10, "", &images);
        QVERIFY(tile.showsPlaceholder());
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(tile.showsPlaceholder());
        QVERIFY(!images.cached(address("/images/p.png")));
    }

    // The answer comes while the event loop runs on; the tile it was for is
    // gone by then, and the next tile of that address finds it cached.
    void lateAnswerForAGoneTileIsDropped() {
        env->server.on("GET", "/images/slow.png", picture({40, 40}, Qt::blue).after(200ms));
        NetworkImageLoader images(env->environment);
        QSignalSpy loaded(&images, &NetworkImageLoader::loaded);
        auto tile = std::make_unique<ProductListTile>(
            productWithPicture(address("/images/slow.png")), 10, "", &images);
        QVERIFY(tile->showsPlaceholder());
        QTRY_COMPARE(fetches("/images/slow.png"), 1);
        tile.reset();
        QTRY_COMPARE(loaded.size(), 1);

        ProductListTile next(productWithPicture(address("/images/slow.png")), 10, "", &images);
        QVERIFY(!next.showsPlaceholder());
        QCOMPARE(pictureColour(&next), QColor(Qt::blue));
        QCOMPARE(fetches("/images/slow.png"), 1);
    }

    void largePicturesAreShrunkForTheCache() {
        env->server.on("GET", "/images/big.png", picture({2000, 1000}, Qt::green));
        NetworkImageLoader::Limits limits;
        limits.maxSide = 128;
        NetworkImageLoader images(env->environment, limits);
        QSignalSpy loaded(&images, &NetworkImageLoader::loaded);
        images.load(address("/images/big.png"));
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(images.cached(address("/images/big.png"))->size(), QSize(128, 64));
    }

    // Picture files are read and decoded on a worker thread like web
    // pictures: the tile shows the placeholder until the picture is there.
    void localPictureFilesLoadInTheBackground() {
        QTemporaryDir dir;
        const QString path = dir.filePath("tea.png");
        QImage red(60, 60, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path));
        QFile big(dir.filePath("big.png"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(QByteArray(2048, 'x'));
        big.close();

        NetworkImageLoader::Limits limits;
        limits.maxDownloadBytes = 1024;
        NetworkImageLoader images(env->environment, limits);
        ProductListTile tile(productWithPicture(path), 10, "", &images);
        QVERIFY(tile.showsPlaceholder());
        QTRY_VERIFY(!tile.showsPlaceholder());
        QCOMPARE(pictureColour(&tile), QColor(Qt::red));

        QSignalSpy failed(&images, &NetworkImageLoader::failed);
        for (const QString& other : {dir.filePath("big.png"), dir.filePath("missing.png")}) {
            ProductListTile placeholder(productWithPicture(other), 10, "", &images);
            QTRY_VERIFY(failed.size() > 0 && failed.last().at(0).toString() == other);
            QVERIFY(placeholder.showsPlaceholder());
        }
    }

    void onlyWebAddressesAreFetched_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << "https://shop.example.com/p/1.png" << true;
        QTest::newRow("http") << "http://shop.example.com/p/1.png" << true;
        QTest::newRow("local path") << "/home/user/p.png" << false;
        QTest::newRow("file url") << "file:///home/user/p.png" << false;
        QTest::newRow("no host") << "https:///p.png" << false;
        QTest::newRow("other scheme") << "ftp://shop.example.com/p.png" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAddressesAreFetched() {
        QFETCH(QString, address);
        QFETCH(bool, web);
        QCOMPARE(NetworkImageLoader::isWebAddress(address), web);
    }
};

QTEST_MAIN(TestProductPictures)
#include "tst_product_pictures.moc"
