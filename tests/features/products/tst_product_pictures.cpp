// Product pictures from web addresses, served over loopback TLS by the fake
// server and shown by the product list on the offscreen platform; any other
// address, a real picture file's included, shows the placeholder.

#include "core/sync/sync_queue_dao.h"
#include "core/utils/preferences.h"
#include "features/products/data/product_repository.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_category_list_provider.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/models/product_list_model.h"
#include "features/products/ui/screens/product_list_screen.h"
#include "features/products/ui/widgets/product_tile_delegate.h"
#include "shared/widgets/network_image_loader.h"
#include "support/api_test_environment.h"
#include "support/app_fixture.h"
#include "support/catalogue_records.h"
#include "support/db_test_support.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QDir>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace catalogue_records;
using namespace std::chrono_literals;

namespace {

// PNG keeps colours exactly, so tests can compare a pixel with the colour filled in here. The
// buffer writes straight into the returned array.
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

// Products over a database of their own, loaded into the list model.
struct ProductRows {
    // The model takes the list and the threshold, so it is declared after both. The image loader
    // is only borrowed and has to outlive this struct.
    explicit ProductRows(NetworkImageLoader* images)
        : model(list, threshold, images) {}

    // The row of a product with this picture address, once loaded.
    QModelIndex add(const QString& address) {
        // Names count up as P001, P002 and so on, so the newest product sorts last and its row is
        // count - 1.
        product(db, {.name = QString("P%1").arg(++count, 3, 10, QChar('0')), .image = address});
        list.reload();
        // Waits for the row count as well as the flags, so the index is taken from a model that
        // already has the new row.
        const bool loaded = waitUntil([&] {
            return !list.state().isLoading && !list.state().isRefreshing &&
                   model.rowCount() == count;
        });
        return loaded ? model.index(count - 1) : QModelIndex();
    }

    // The order of these members is the order they are built in: file before database, folder
    // before preferences, and the model after all it is given. Destruction runs the other way, so
    // the model goes first.
    TempDatabaseFile file;
    AppDatabase db{file.path()};
    SyncQueueDao queue{db};
    ProductRepository repository{db, queue};
    QTemporaryDir preferencesDir;
    Preferences preferences{preferencesDir.filePath("settings.ini")};
    LowStockThresholdNotifier threshold{preferences};
    ProductListNotifier list{repository, db};
    ProductListModel model;
    int count = 0;
};

// An invalid value stands for the placeholder. Reading the role also asks the loader for a picture
// it does not hold yet, and the tests below use this call to start a fetch.
bool showsPlaceholder(const QModelIndex& row) {
    return !row.data(ProductListModel::PictureRole).isValid();
}

// The colour in the middle of the row's picture as the list draws it.
QColor pictureColour(ProductListScreen& screen, int row) {
    QStyleOptionViewItem option;
    option.initFrom(screen.view());
    // The row's rectangle is in viewport coordinates, so the viewport is what gets grabbed below.
    // The delegate itself says where the picture lies, which keeps layout numbers out of the test.
    option.rect = screen.view()->visualRect(screen.model().index(row));
    const QRect box = screen.delegate()->partsOf(option, screen.model().index(row)).picture;
    const QImage shown = screen.view()->viewport()->grab().toImage();
    return shown.pixelColor(box.center());
}

} // namespace

class TestProductPictures : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> env;

    // Points at the fake server by its tenant domain, so the pictures travel over https like any
    // other web address.
    QString address(const QString& path) const { return "https://" + env->tenantDomain() + path; }
    qsizetype fetches(const QString& path) const { return env->server.requestsTo(path).size(); }

private slots:
    // Qt Test calls this before every test and every data row, and cleanup after it, so each
    // starts with a new server, no routes and request counts at zero. The _data functions run
    // outside that pair and cannot use env.
    void init() { env = std::make_unique<ApiTestEnvironment>(); }
    void cleanup() { env.reset(); }

    // Through the list screen: every row of one address shares one fetch,
    // and rows read again (a reload) take the picture from the cache.
    void listShowsWebPicturesFromOneFetch() {
        // Only this picture gets a route; missing.png has none, so its fetch has to fail.
        env->server.on("GET", "/images/tea.png", picture({80, 60}, Qt::red));
        AppFixture fixture("en", nullptr, env->environment);
        AppDatabase& db = fixture.ctx().database();
        product(db, {.name = "Tea", .image = address("/images/tea.png")});
        product(db, {.name = "Tea, large", .image = address("/images/tea.png")});
        product(db, {.name = "Water", .image = address("/images/missing.png")});
        product(db, {.name = "Bread", .image = QString()});
        SyncQueueDao queue(db);
        ProductRepository repository(db, queue);
        LowStockThresholdNotifier threshold(fixture.ctx().preferences());
        ProductCategoryListProvider categories(repository);
        // Listens before the screen exists, since showing the rows starts the fetches and a
        // failure must not slip by.
        QSignalSpy failed(&fixture.ctx().images(), &NetworkImageLoader::failed);
        ProductListScreen screen({repository, db, threshold, categories, &fixture.ctx().images()});
        screen.resize(720, 560);
        screen.show();
        QTRY_COMPARE(screen.model().rowCount(), 4);
        // Looks the row up anew each time, because a model index does not survive the reset caused
        // by the reload below.
        const auto row = [&](const QString& name) {
            for (int i = 0; i < screen.model().rowCount(); ++i)
                if (screen.model().productAt(i).name == name)
                    return screen.model().index(i);
            return QModelIndex();
        };
        QTRY_VERIFY(!showsPlaceholder(row("Tea")));
        QTRY_VERIFY(!showsPlaceholder(row("Tea, large")));
        QTRY_COMPARE(pictureColour(screen, row("Tea").row()), QColor(Qt::red));
        // Water's address is the one failure; Bread's empty address adds none.
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(fetches("/images/missing.png"), 1);
        QVERIFY(showsPlaceholder(row("Water")));
        QVERIFY(showsPlaceholder(row("Bread")));
        QCOMPARE(fetches("/images/tea.png"), 1);
        // Saving does not create folders, so this one has to exist first.
        QDir().mkpath("screenshots");
        QVERIFY(screen.grab().save("screenshots/product_list_pictures.png"));

        // The row count is 4 before and after the reload, so only the reset tells that the rows
        // were read again.
        QSignalSpy reset(&screen.model(), &QAbstractItemModel::modelReset);
        screen.list().reload();
        QTRY_COMPARE(reset.size(), 1);
        QTRY_COMPARE(screen.model().rowCount(), 4);
        // Checked without a retry: after the reload the picture must be there at once, from the
        // cache.
        QVERIFY(!showsPlaceholder(row("Tea")));
        QCOMPARE(pictureColour(screen, row("Tea").row()), QColor(Qt::red));
        // The failed address is not asked for again.
        QCOMPARE(fetches("/images/missing.png"), 1);
        QCOMPARE(fetches("/images/tea.png"), 1);
    }

    void failuresKeepThePlaceholder_data() {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<qint64>("maxBytes");
        const qint64 usual = NetworkImageLoader::Limits{}.maxDownloadBytes;
        QTest::newRow("not found")
            << FakeResponse::json(404, JsonObject{{"message", "nope"}}) << usual;
        // The content type claims a picture while the body is HTML, so the bytes have to be judged
        // and not the header.
        QTest::newRow("not a picture")
            << FakeResponse::text(200, "<html>hello</html>", "image/png") << usual;
        QTest::newRow("connection closed") << FakeResponse::closed() << usual;
        // A valid PNG that breaks only the limit: its signature and header chunk alone take 33
        // bytes, more than the 16 allowed.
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
        ProductRows rows(&images);
        const QModelIndex row = rows.add(address("/images/p.png"));
        // This read starts the fetch, and the placeholder stands while it is under way. The same
        // check after the failure shows that nothing replaced it.
        QVERIFY(showsPlaceholder(row));
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(showsPlaceholder(row));
        QVERIFY(!images.cached(address("/images/p.png")));
    }

    // The answer comes while the event loop runs on; the list it was for is
    // gone by then, and the next list showing that address finds it cached.
    void lateAnswerForAGoneListIsDropped() {
        // The delay leaves time to destroy the list after the request was sent and before its
        // answer comes.
        env->server.on("GET", "/images/slow.png", picture({40, 40}, Qt::blue).after(200ms));
        NetworkImageLoader images(env->environment);
        QSignalSpy loaded(&images, &NetworkImageLoader::loaded);
        auto rows = std::make_unique<ProductRows>(&images);
        QVERIFY(showsPlaceholder(rows->add(address("/images/slow.png"))));
        // The request must have reached the server before the list goes, or there would be no late
        // answer to test.
        QTRY_COMPARE(fetches("/images/slow.png"), 1);
        rows.reset();
        // The loader outlives the list, so the download still ends and fills the cache.
        QTRY_COMPARE(loaded.size(), 1);

        ProductRows next(&images);
        const QModelIndex row = next.add(address("/images/slow.png"));
        // No retry here either: the new list has the picture on its first read, and the fetch
        // count stays at 1.
        QVERIFY(!showsPlaceholder(row));
        QCOMPARE(row.data(ProductListModel::PictureRole).value<QImage>().pixelColor(20, 20),
                 QColor(Qt::blue));
        QCOMPARE(fetches("/images/slow.png"), 1);
    }

    void largePicturesAreShrunkForTheCache() {
        env->server.on("GET", "/images/big.png", picture({2000, 1000}, Qt::green));
        NetworkImageLoader::Limits limits;
        // The longer side shrinks to the limit and the other keeps the proportion: 2000 by 1000
        // times 128/2000 gives 128 by 64.
        limits.maxSide = 128;
        NetworkImageLoader images(env->environment, limits);
        QSignalSpy loaded(&images, &NetworkImageLoader::loaded);
        images.load(address("/images/big.png"));
        // The cache entry is read through a pointer-like result below, so the picture has to be
        // loaded first.
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(images.cached(address("/images/big.png"))->size(), QSize(128, 64));
    }

    // An address that is not a web address is never opened, even when it
    // names a real picture file: the tile keeps the placeholder.
    void aFileAddressShowsThePlaceholder_data() {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("path") << "";
        QTest::newRow("file url") << "file://";
    }
    void aFileAddressShowsThePlaceholder() {
        QFETCH(QString, prefix);
        QTemporaryDir dir;
        const QString path = dir.filePath("tea.png");
        // A real, readable picture, so the placeholder can only mean that the address was turned
        // down and not that the file was bad.
        QImage red(60, 60, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path));
        NetworkImageLoader images(env->environment);
        QSignalSpy failed(&images, &NetworkImageLoader::failed);
        ProductRows rows(&images);
        const QModelIndex row = rows.add(prefix + path);
        QVERIFY(showsPlaceholder(row)); // asks for the picture
        QTRY_COMPARE(failed.size(), 1);
        // A refused address is reported like a failed download, with the address exactly as the
        // product holds it.
        QCOMPARE(failed.first().at(0).toString(), prefix + path);
        QVERIFY(showsPlaceholder(row));
        QVERIFY(!images.cached(prefix + path));
    }

    // Only the text of the address is judged, so no request goes to these hosts.
    void onlyWebAddressesAreFetched_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << "https://shop.example.com/p/1.png" << true;
        QTest::newRow("http") << "http://shop.example.com/p/1.png" << true;
        QTest::newRow("local path") << "/home/user/p.png" << false;
        QTest::newRow("file url") << "file:///home/user/p.png" << false;
        // Once C++ has read the escapes, this is \\host\share\p.png.
        QTest::newRow("network share") << "\\\\host\\share\\p.png" << false;
        QTest::newRow("file url to a share") << "file://host/share/p.png" << false;
        // Read as a URL, the drive letter before the colon takes the place of the scheme, and it
        // is neither http nor https.
        QTest::newRow("drive path") << "C:\\Users\\u\\p.png" << false;
        // The right scheme is not enough; without a host there is nothing to ask.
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

// This test shows and grabs widgets, which need a full application object, so it does not use the
// guiless main.
LUMORA_TEST_MAIN(TestProductPictures)
#include "tst_product_pictures.moc"
