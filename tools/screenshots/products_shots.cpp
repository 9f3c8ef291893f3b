// The product list, forms, grids, service items, the scanner, a product's detail, the
// import and the export.

#include "shots.h"

#include "core/db/app_database.h"
#include "core/db/tables/orders_table.h"
#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"
#include "core/db/tables/purchase_orders_table.h"
#include "core/db/tables/stock_takes_table.h"
#include "features/products/data/product_repository.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/data/service_item_repository.h"
#include "features/products/ui/grids/edit_grid_model.h"
#include "features/products/ui/grids/entry_grid_model.h"
#include "features/products/ui/products_feature.h"
#include "features/products/ui/screens/add_edit_product_screen.h"
#include "features/products/ui/screens/product_export_screen.h"
#include "features/products/ui/screens/product_import_screen.h"
#include "features/products/ui/screens/quick_product_edit_screen.h"
#include "features/products/ui/screens/quick_product_entry_screen.h"
#include "shared/widgets/file_dialogs.h"

#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QUuid>

namespace {

// A few products: with and without Arabic names, codes, variants and
// expiry dates, in and out of stock.
QCoro::Task<void> seedProducts(AppContext& context) {
    // A null nameAr or code leaves that column unset on the row. An expiresInDays of 0 means no
    // expiry date, so a product expiring today can't be described here, and a negative number
    // gives a date already past.
    struct Item {
        const char* name;
        const char* nameAr;
        const char* code;
        double price;
        double quantity;
        bool variants;
        qint64 expiresInDays;
    };
    // The rows are picked for their edge cases: the milk has quantity 0 and an expiry two days
    // ago, the coffee has 4 left and twelve days to go, the rice has no code and the sugar no
    // Arabic name.
    const Item items[] = {
        {"Green tea 250 g", "شاي أخضر ٢٥٠ غ", "TEA-250", 12.5, 40, false, 0},
        {"Arabic coffee 500 g", "قهوة عربية ٥٠٠ غ", "COF-500", 38, 4, true, 12},
        {"Fresh milk 1 L", "حليب طازج ١ لتر", "MLK-1", 6.75, 0, false, -2},
        {"Basmati rice 5 kg", "أرز بسمتي ٥ كغ", nullptr, 54, 120, false, 0},
        {"Olive oil 1 L", "زيت زيتون ١ لتر", "OIL-1", 42.9, 9, true, 0},
        {"Sugar 1 kg", nullptr, "SUG-1", 3.25, 75, false, 0},
    };
    // The time is taken once, before the transaction, so the rows share the same creation time and
    // their expiry dates are counted from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    // The items are captured by reference. The array lives in this coroutine's frame, which stays
    // alive until the co_await below has finished, so that await must stay in this function.
    auto writing = context.database().transaction([&items, now](Session& s) {
        for (const Item& item : items) {
            // The ids are random because nothing later refers to these rows by id, unlike the
            // fixed ids in seedProductDetail. Calling this twice on one database would therefore
            // list each product twice.
            auto row = ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                 QString::fromUtf8(item.name), item.price);
            // Arabic text has to go through fromUtf8, since reading its bytes as Latin-1 would
            // garble it. The codes below are plain ASCII, so fromLatin1 is enough for them.
            if (item.nameAr)
                row.nameAr = QString::fromUtf8(item.nameAr);
            if (item.code)
                row.code = QString::fromLatin1(item.code);
            row.quantity = item.quantity;
            // This sets just the flag. No variant rows are written for these products, so a shot
            // that needs real variants should use seedFormProduct or seedProductDetail.
            row.hasVariants = item.variants;
            // For example, 12 gives a date twelve days ahead and -2 gives the day before
            // yesterday, while 0 skips the assignment.
            if (item.expiresInDays != 0)
                row.expiryDate = now.addDays(item.expiresInDays);
            row.createdAt = now;
            row.updatedAt = now;
            s.insert(Product::table(), row);
        }
    });
    co_await writing;
}

// A product with a category, brand, unit, expiry date and two variants, for
// the product form; returns its id.
QCoro::Task<QString> seedFormProduct(AppContext& context) {
    // The lambda returns the new product's id, which becomes the result of the transaction's task.
    // The product and its variants are written in the same transaction.
    auto writing = context.database().transaction([](Session& s) {
        // Finds a row's id by its name. The table name is spliced into the SQL because a table
        // can't be a bound parameter, while the name is bound. The category, brand and unit looked
        // up below are not inserted here, so they must already be in the database.
        const auto idOf = [&s](const char* table, const char* name) {
            return sqlToText(s.scalar(
                QStringLiteral("SELECT id FROM %1 WHERE name = ?").arg(QLatin1String(table)),
                {QString::fromLatin1(name)}));
        };
        // The expiry date is counted from today, 180 days ahead at midnight, so it lies in the
        // future whenever the shots are taken. The alert of 14 days is therefore far from due.
        const QString id = ProductRepository::create(
            s, {.code = QString("COF-HOUSE"),
                .name = "House blend coffee 1 kg",
                .nameAr = QString::fromUtf8("قهوة الدار ١ كغ"),
                .sellingPrice = 64,
                .purchasePrice = 47.5,
                .tax = 15,
                .discount = 2.5,
                .categoryId = idOf("categories", "Hot drinks"),
                .brandId = idOf("brands", "Al Marai"),
                .unitId = idOf("units", "Kilogram"),
                .reorderLevel = 5,
                .expiryDate = QDateTime(QDate::currentDate().addDays(180), QTime(0, 0)),
                .expiryAlertDays = 14,
                .multiUnitEnabled = true});
        // The variants come after the product because each needs its id as the parent. The second
        // one has a fractional quantity of 3.5 and a price that differs from the product's 64.
        ProductVariantRepository::create(
            s, id, {.name = "Light roast", .sellingPrice = 64, .quantity = 6});
        ProductVariantRepository::create(
            s, id, {.name = "Dark roast", .sellingPrice = 66, .quantity = 3.5});
        return id;
    });
    // Awaiting the task as an rvalue lets the id be moved out of it instead of copied.
    co_return co_await std::move(writing);
}

// Service items for their list: a repair, a delivery and a monthly visit.
QCoro::Task<void> seedServiceItems(ServiceItemRepository& services) {
    // Each tuple holds the English name, the Arabic name, the code and the price, in the order the
    // loop below unpacks them.
    const std::tuple<const char*, const char*, const char*, double> items[] = {
        {"Screen repair", "شاشة - إصلاح", "SRV-REP", 150},
        {"Home delivery", "توصيل للمنزل", "SRV-DEL", 15},
        {"Monthly maintenance visit", "زيارة صيانة شهرية", "SRV-MNT", 320.5}};
    // Each create is awaited before the next one starts, so the items are added one after another
    // in the order of the array.
    for (const auto& [name, nameAr, code, price] : items) {
        auto creating = services.create({.code = QString::fromLatin1(code),
                                         .name = QString::fromLatin1(name),
                                         .nameAr = QString::fromUtf8(nameAr),
                                         .sellingPrice = price});
        co_await creating;
    }
}

// A few rows typed into the entry grid, one with a price it refuses.
void fillEntryGrid(QuickProductEntryScreen& screen) {
    EntryGridModel& model = screen.model();
    // The prices are text, as a user would type them. "1.2.3" is not a number, which is what
    // brings out the refused cell.
    const std::pair<const char*, const char*> rows[] = {
        {"Green tea 100g", "12.50"}, {"Basmati rice 5kg", "48"}, {"Olive oil 1L", "1.2.3"}};
    // Row 0 is written without adding it, so the grid must already have one empty row when this is
    // called. Rows 1 and 2 are added just before they are filled. The count of 3 must match the
    // array.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            model.addRow();
        // Cells are written through setData with the edit role, the path an editor's input takes
        // in Qt. Columns are looked up by key, so reordering the grid's columns doesn't break
        // this.
        model.setData(model.index(i, model.columnOf("name")), QString::fromLatin1(rows[i].first),
                      Qt::EditRole);
        model.setData(model.index(i, model.columnOf("sellingPrice")),
                      QString::fromLatin1(rows[i].second), Qt::EditRole);
        // The number goes up with the row, giving the codes 628104411, 628104412 and 628104413, so
        // no two rows share one.
        model.setData(model.index(i, model.columnOf("code")),
                      QStringLiteral("62810%1").arg(i + 4411), Qt::EditRole);
    }
}

// A product with variants, a supplier, a category and some activity: sales
// (one in boxes), purchases and stock counts.
QCoro::Task<void> seedProductDetail(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        // This id is fixed because productDetailShots opens the route /products/detail/p-detail.
        // Change both together.
        const QString id = QStringLiteral("p-detail");
        auto category = CategoriesCompanion::insert("cat-coffee", "Coffee and tea");
        category.nameAr = QString::fromUtf8("قهوة وشاي");
        s.insert(Category::table(), category);
        // The unit that the boxed sale further down points to by its id.
        auto box = UnitsCompanion::insert("unit-box-12", "Box of 12");
        box.shortName = QStringLiteral("box");
        s.insert(Unit::table(), box);
        auto row = ProductsCompanion::insert(id, "Arabic coffee 500 g", 38);
        row.nameAr = QString::fromUtf8("قهوة عربية ٥٠٠ غ");
        row.code = QStringLiteral("COF-500");
        row.purchasePrice = 29.5;
        // The stock of 18 is the sum of the variants below, 10 + 2 + 6, and lies under the reorder
        // level of 20. Keep the sum in step when changing a variant's quantity.
        row.quantity = 18;
        row.reorderLevel = 20;
        row.tax = 15;
        row.discount = 5;
        row.discountType = QStringLiteral("percent");
        // The supplier is not inserted here, so a contact with this id has to be seeded
        // beforehand. The category, by contrast, is the one written above.
        row.supplierId = QStringLiteral("c-ahmad");
        row.categoryId = QStringLiteral("cat-coffee");
        row.hasVariants = true;
        row.createdAt = now;
        row.updatedAt = now;
        s.insert(Product::table(), row);
        // The medium roast has 2 in stock against a reorder level of 3, so one variant is short
        // while the light roast is not. The last one has no code and a reorder level of 0.
        const struct {
            const char* name;
            const char* code;
            double price, quantity;
            qint64 reorder;
        } variants[] = {{"Light roast", "COF-500-L", 38, 10, 3},
                        {"Medium roast", "COF-500-M", 38, 2, 3},
                        {"Dark roast with cardamom", nullptr, 41.5, 6, 0}};
        int n = 0;
        for (const auto& v : variants) {
            // The counter goes up here and is used again for sortOrder below, so pv-1 sorts first
            // and the variants keep the order of the array.
            auto variant = ProductVariantsCompanion::insert(QStringLiteral("pv-%1").arg(++n), id,
                                                            QString::fromUtf8(v.name));
            if (v.code)
                variant.code = QString::fromLatin1(v.code);
            variant.sellingPrice = v.price;
            variant.quantity = v.quantity;
            variant.reorderLevel = v.reorder;
            variant.sortOrder = n;
            s.insert(ProductVariant::table(), variant);
        }
        // The price is per unit sold, not per piece: one box at 456 is twelve pieces at 38. The
        // quantity of 3.5 shows a fractional sale.
        const struct {
            double quantity, price;
            bool boxes;
            int daysAgo;
        } sales[] = {{2, 38, false, 1}, {1, 456, true, 3}, {3.5, 38, false, 6}, {1, 38, false, 9}};
        n = 0;
        for (const auto& sale : sales) {
            const QString order = QStringLiteral("o-detail-%1").arg(++n);
            // Each order has a single line, so its total is simply that line's quantity times
            // price: 76, 456, 133 and 38 for the four sales.
            auto header = OrdersCompanion::insert(order, sale.quantity * sale.price);
            header.orderStatus = QStringLiteral("completed");
            header.createdAt = now.addDays(-sale.daysAgo);
            s.insert(Order::table(), header);
            auto line = OrderItemsCompanion::insert(order + "-1", order, id, "Arabic coffee",
                                                    sale.quantity, sale.price);
            // The line's quantity stays in boxes, and the factor of 12 tells how many pieces one
            // box holds. The other lines leave both fields unset.
            if (sale.boxes) {
                line.unitId = QStringLiteral("unit-box-12");
                line.conversionFactor = 12.0;
            }
            s.insert(OrderItem::table(), line);
        }
        // The two purchases are 24 and 48 pieces at 29.5, worth 708 and 1416, dated 10 and 20 days
        // back.
        for (int i = 1; i <= 2; ++i) {
            const QString po = QStringLiteral("po-detail-%1").arg(i);
            s.insert(PurchaseOrder::table(),
                     PurchaseOrdersCompanion::insert(po, QStringLiteral("PO-%1").arg(i), "c-ahmad",
                                                     now.addDays(-10 * i)));
            s.insert(PurchaseOrderItem::table(),
                     PurchaseOrderItemsCompanion::insert(po + "-1", po, id, 24 * i, 29.5,
                                                         24 * i * 29.5));
        }
        // The first number goes into the insert and the second is what was counted, so the three
        // takes show a shortage (20 against 18), a match (12 and 12) and a surplus (7 against 9).
        const double counts[][2] = {{20, 18}, {12, 12}, {7, 9}};
        n = 0;
        for (const auto& count : counts) {
            const QString take = QStringLiteral("st-detail-%1").arg(++n);
            s.insert(StockTake::table(),
                     StockTakesCompanion::insert(take, QStringLiteral("ST-%1").arg(n),
                                                 now.addDays(-7 * n)));
            auto line =
                StockTakeItemsCompanion::insert(take + "-1", take, id, "Arabic coffee", count[0]);
            line.countedQuantity = count[1];
            s.insert(StockTakeItem::table(), line);
        }
    });
    co_await writing;
}

// A file for the import screen: three good rows, then rows with every kind
// of problem, more of them than the error table lists.
QString writeImportSample(const QString& path) {
    // The good rows include a quoted name with a comma in it, which must stay one field, and codes
    // with leading zeros, which would be lost if read as numbers.
    QStringList lines{QStringLiteral("Code,Name (EN),Name (AR),Selling Price,Purchase Price,"
                                     "Quantity,Tax%,Discount,Discount Type,Category,Brand,Unit"),
                      QString::fromUtf8("00981,Cardamom 100g,هيل 100غ,14.5,9.25,30,15,,flat,"
                                        "Spices,Al Bayt,Piece"),
                      QString::fromUtf8("00982,\"Saffron, Super Negin\",زعفران,45,31,12,15,5,"
                                        "percent,Spices,,Piece"),
                      QStringLiteral("00983,Rose water 250ml,,6,3.5,48,15,,,Drinks,,Bottle")};
    // In order: no name, a negative price, a price in words, a discount type other than the "flat"
    // and "percent" of the good rows, and a row that ends after 6 of the 12 columns.
    const QStringList broken{
        QStringLiteral("00990,,,5,,,,,,,,"), QStringLiteral("00991,Dates 1kg,,-3,,,,,,,,"),
        QStringLiteral("00992,Honey,,twelve,,,,,,,,"),
        QStringLiteral("00993,Olive oil,,20,,,,2,fixed,,,"), QStringLiteral("00994,Tahini,,9,,")};
    // Repeating the five broken rows 14 times gives 70 of them, so the file has 73 data rows under
    // its header.
    for (int i = 0; i < 14; ++i)
        lines += broken;
    // The leading bytes are the UTF-8 byte order mark, which tells readers how to decode the
    // Arabic names. The file closes when this function returns, so its contents are written out
    // before the import opens it.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8());
    return path;
}

} // namespace

// Seeds once and then photographs the list at each size. Seeding inside the loop would add the six
// products again for each size, because their ids are random.
void productListShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    await(seedProducts(context));
    for (const Size& size : sizes) {
        root.resize(size.size);
        context.router().go("/products");
        settle(300);
        save(root, QStringLiteral("%1/products-%2-%3.png").arg(folder, look.name, size.name));
    }
}

// Photographs the empty form and the edit form at each size, then the edit form once more at its
// lower end. The edit route is built from the id that seedFormProduct returns.
void productFormShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    const QString formProduct = await(seedFormProduct(context));
    for (const Size& size : sizes) {
        root.resize(size.size);
        for (const auto& [location, name] :
             {std::pair{QStringLiteral("/products/add"), "product-form-add"},
              std::pair{"/products/edit/" + formProduct, "product-form-edit"}}) {
            // Going to the list first and then pushing puts the form on top of the list, as when
            // it is opened from there, and leaves the previous pass's form behind.
            context.router().go("/products");
            context.router().push(location);
            settle(400);
            save(root, QStringLiteral("%1/%2-%3-%4.png")
                           .arg(folder, QLatin1String(name), look.name, size.name));
        }
        // The edited product's form scrolled to its end: choices and Save.
        if (auto* form = root.findChild<AddEditProductScreen*>()) {
            // The edit location comes last in the list above, so the form on screen here is the
            // edited product's. The bar's maximum is known once the form has been laid out, which
            // is why this follows the settling.
            QScrollBar* bar = form->findChild<QScrollArea*>()->verticalScrollBar();
            bar->setValue(bar->maximum());
            settle(150);
            save(root, QStringLiteral("%1/product-form-edit-end-%2-%3.png")
                           .arg(folder, look.name, size.name));
        }
    }
}

// Photographs the two editing grids with changes typed in, then the service items and the scanner.
// A grid screen that can't be found is left untouched, but its shot is still taken.
void productGridShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    ProductsFeature& productsFeature = featureOf<ProductsFeature>(features);
    await(seedServiceItems(productsFeature.serviceItems()));
    for (const Size& size : sizes) {
        root.resize(size.size);
        // Binds the folder, look and size once, so the calls below need to pass just the name of
        // the shot.
        const auto shoot = shooter(root, folder, look, size);
        context.router().go("/products/quick-entry");
        settle(200);
        if (auto* entry = root.findChild<QuickProductEntryScreen*>())
            fillEntryGrid(*entry);
        shoot("quick-entry");
        context.router().go("/products/quick-edit");
        settle(200);
        if (auto* edit = root.findChild<QuickProductEditScreen*>()) {
            // The rows are asked for explicitly and need time to arrive, so the model is read
            // after the settling.
            edit->loadProducts();
            settle(400);
            EditGridModel& model = edit->model();
            // The edits touch rows 0 and 1, so at least two products must be loaded. With fewer,
            // the grid is photographed unedited.
            if (model.rowCount() > 1) {
                // One edit changes a quantity and the other a price, in different rows, so the
                // shot shows changes in two columns.
                model.setData(model.index(0, model.columnOf("quantity")), "40", Qt::EditRole);
                model.setData(model.index(1, model.columnOf("sellingPrice")), "9.75", Qt::EditRole);
            }
        }
        shoot("quick-edit");
        context.router().go("/service-items");
        shoot("service-items");
        context.router().go("/service-items/add");
        shoot("service-item-form");
        context.router().go("/scanner?mode=stockTake");
        shoot("scanner");
    }
}

// Photographs the seeded product from the top, then again with another activity tab chosen and the
// page scrolled to its end.
void productDetailShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    await(seedProductDetail(context));
    for (const Size& size : sizes) {
        root.resize(size.size);
        context.router().go("/products");
        context.router().push("/products/detail/p-detail");
        settle(400);
        save(root, QStringLiteral("%1/product-detail-%2-%3.png").arg(folder, look.name, size.name));
        if (auto* tabs = root.findChild<QTabWidget*>("activityTabs")) {
            // Tabs are counted from zero, so this is the third one, saved as the stock shot.
            // Moving the tabs around means changing this number.
            tabs->setCurrentIndex(2);
            // The activity at the bottom of a narrow window.
            if (auto* body = root.findChild<QScrollArea*>("detailBody"))
                body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
            settle(300);
            save(root, QStringLiteral("%1/product-detail-stock-%2-%3.png")
                           .arg(folder, look.name, size.name));
        }
    }
}

// Runs a real import and a real export at each size, with files inside the stage's data folder,
// and photographs each screen afterwards.
void productImportShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    // The product import with its result and errors, and a finished export.
    ProductsFeature& productsFeature = featureOf<ProductsFeature>(features);
    // Points the export at a folder of the stage's own data, so that the shots don't leave files
    // among the user's documents.
    productsFeature.csvExport().setDocumentsFolder(data.filePath(QStringLiteral("documents")));
    const QString importSample = writeImportSample(data.filePath("products-to-import.csv"));
    // While this object lives, the file chooser answers with the sample's path instead of opening
    // a dialog, which would wait for a user. It must stay a named local that outlasts the loop,
    // because pickFile runs at each size.
    FileDialogs::Override pickSample(
        {.chooseFileToOpen = [importSample](QWidget*, const QString&, const QString&) {
            return importSample;
        }});
    for (const Size& size : sizes) {
        root.resize(size.size);
        context.router().go("/products/import");
        settle(200);
        if (auto* screen = root.findChild<ProductImportScreen*>()) {
            screen->pickFile();
            screen->startImport();
            // The import is still running when startImport returns, so this polls it, up to 200
            // rounds of settle(25), 5000 in total. After that the shot is taken in whatever state
            // the screen is, so a stuck import can't hang the tool.
            for (int wait = 0; wait < 200 && screen->isImporting(); ++wait)
                settle(25);
        }
        settle(300);
        save(root, QStringLiteral("%1/product-import-%2-%3.png").arg(folder, look.name, size.name));
        context.router().go("/products/export");
        settle(200);
        if (auto* screen = root.findChild<ProductExportScreen*>()) {
            screen->startExport();
            // The same bounded wait as for the import, ending as soon as the export reports that
            // it is done.
            for (int wait = 0; wait < 200 && screen->isExporting(); ++wait)
                settle(25);
        }
        settle(300);
        save(root, QStringLiteral("%1/product-export-%2-%3.png").arg(folder, look.name, size.name));
    }
}
