// Renders the login screen, the navigation shell, the sync log, the product
// Renders the login screen, the navigation shell, the sync log, the product
// list, form (a new product, and one with variants) and detail (with its
// variants and activity), the chart of accounts (tree, form, an account and
// its statement), the contacts (list, form, a statement, the CSV
// export after an export and the import with its result and errors), the
// sales orders (list, detail and refund), the sales and purchase returns
// (list, detail and both forms with lines), the
// category tree and form, the brand list, both units tabs, the print
// settings, the point of sale with a filled cart and its checkout sheet and
// the storage error screen
// (over a damaged data file) in English with the light theme and in Arabic
// with the dark theme, and in English switched from the light to the dark theme
// while each screen is open, wide and narrow, into PNG files. Run under
// QT_QPA_PLATFORM=offscreen; the first argument is the folder.

#include "app/features.h"
#include "app/lumora_app.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/db/app_database.h"
#include "core/db/tables/accounts_table.h"
#include "core/db/tables/contacts_table.h"
#include "core/db/tables/orders_table.h"
#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"
#include "core/db/tables/purchase_orders_table.h"
#include "core/db/tables/stock_takes_table.h"
#include "core/db/tables/vouchers_table.h"
#include "core/sync/sync_activity_log.h"
#include "core/theme/theme_mode_notifier.h"
#include "core/utils/clock.h"
#include "core/utils/ordered_json.h"
#include "core/utils/time_zone.h"
#include "features/accounting/providers/account_chart.h"
#include "features/accounting/ui/screens/account_list_screen.h"
#include "features/accounting/ui/screens/journal_entry_screen.h"
#include "features/catalogue/data/brand_repository.h"
#include "features/catalogue/data/category_repository.h"
#include "features/catalogue/data/unit_conversion_repository.h"
#include "features/catalogue/data/unit_repository.h"
#include "features/catalogue/ui/screens/category_list_screen.h"
#include "features/catalogue/ui/screens/unit_list_screen.h"
#include "features/catalogue/ui/widgets/catalogue_list_pane.h"
#include "features/contacts/data/contact_export_service.h"
#include "features/contacts/ui/contacts_feature.h"
#include "features/contacts/ui/screens/contact_export_screen.h"
#include "features/contacts/ui/screens/contact_import_screen.h"
#include "features/dashboard/providers/dashboard_figures.h"
#include "features/dashboard/ui/dashboard_feature.h"
#include "features/finance/data/currency_repository.h"
#include "features/finance/data/fixed_asset_repository.h"
#include "features/finance/data/partner_repository.h"
#include "features/finance/data/tax_repository.h"
#include "features/finance/providers/currency_state.h"
#include "features/finance/ui/finance_feature.h"
#include "features/finance/ui/screens/currency_screen.h"
#include "features/finance/ui/screens/fixed_assets_screen.h"
#include "features/hr/data/attendance_repository.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/data/salary_repository.h"
#include "features/hr/providers/attendance_rules.h"
#include "features/hr/ui/hr_feature.h"
#include "features/orders/providers/return_items_notifier.h"
#include "features/orders/ui/orders_feature.h"
#include "features/pos/providers/cart_notifier.h"
#include "features/pos/ui/pos_feature.h"
#include "features/pos/ui/screens/checkout_sheet.h"
#include "features/pos/ui/screens/pos_screen.h"
#include "features/printing/providers/print_settings_store.h"
#include "features/printing/ui/print_settings_screen.h"
#include "features/printing/ui/printing_feature.h"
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
#include "features/purchasing/providers/supplier_payment_draft.h"
#include "features/purchasing/ui/screens/purchase_order_form_screen.h"
#include "features/purchasing/ui/screens/supplier_payment_screen.h"
#include "features/reports/providers/report_period.h"
#include "features/reports/server/ui/server_reports_feature.h"
#include "features/reports/ui/reports_feature.h"
#include "features/returns/data/return_repository.h"
#include "features/settings/ui/screens/sync_log_screen.h"
#include "features/stock/ui/models/stock_list_model.h"
#include "features/stock/ui/screens/stock_list_screen.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/ui/models/opening_inventory_model.h"
#include "features/stock_take/ui/screens/opening_inventory_screen.h"
#include "features/stock_take/ui/stock_take_feature.h"
#include "features/users/data/user_repository.h"
#include "features/users/ui/screens/users_screen.h"
#include "features/users/ui/users_feature.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"
#include "shared/theme/app_fonts.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/l_bottom_sheet.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUuid>

namespace {

struct Look {
    QString name;
    QString language;
    ThemeMode mode;
    // Each screen is shown in the light theme and switched to `mode` while
    // open, just before it is taken: what a change of the system's theme or
    // of the stored choice does to open screens.
    bool switchedLive = false;
};

// The theme switched before each picture of a look taken after a live switch.
ThemeModeNotifier* liveSwitch = nullptr;
ThemeMode liveMode = ThemeMode::dark;

struct Size {
    QString name;
    QSize size;
};

QCoro::Task<void> signIn(AppContext& context) {
    co_await context.auth().setAuth("127.0.0.1:8443", "demo-token");
    co_await context.profile().setFromApiResponse(
        parseJson(R"({"id":1,"f_name":"Sara","l_name":"Haddad","email":"sara@demo.test",
                      "role_id":1})")
            .toObject());
}

// Two roles as a pull stores them: the system's administrator and a cashier.
QCoro::Task<void> seedRoles(AppContext& context) {
    auto writing = context.database().transaction([](Session& s) {
        if (s.count(AdminRole::table()) > 0)
            return;
        const QDateTime now = QDateTime::currentDateTime();
        auto admin = AdminRolesCompanion::insert("role-admin", "Administrator");
        admin.serverId = QStringLiteral("1");
        admin.modules = encodeRoleModules(
            QList<ModulePermission>(allModulePermissions().begin(), allModulePermissions().end()));
        admin.isSystem = true;
        admin.synced = true;
        admin.createdAt = now;
        s.insert(AdminRole::table(), admin);
        auto cashier = AdminRolesCompanion::insert("role-cashier", "Cashier");
        cashier.serverId = QStringLiteral("2");
        cashier.modules = encodeRoleModules({ModulePermission::pos, ModulePermission::order});
        cashier.synced = true;
        cashier.createdAt = now;
        s.insert(AdminRole::table(), cashier);
    });
    co_await std::move(writing);
}

// A few failed and waiting changes and some sync events for the sync log.
QCoro::Task<void> seedSyncLog(AppContext& context) {
    struct Change {
        const char* entityType;
        const char* operation;
        const char* status;
        qint64 retries;
        const char* error;
        qint64 secondsAgo;
    };
    const Change changes[] = {
        {"product", "create", "failed", 10,
         R"(Server error (422): {"message":"The barcode has already been taken."})", 95},
        {"contact", "update", "failed", 3, "Server error (503)", 40 * 60},
        {"voucher", "create", "failed", 10,
         "Referenced account has no server id yet after 24 hours; the change waits for the "
         "account to be synced before it can be sent to the server again.",
         2 * 86400},
        {"order", "create", "pending", 0, nullptr, 20},
        {"category", "update", "in_progress", 0, nullptr, 5},
    };
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([&changes, now](Session& s) {
        int index = 0;
        for (const Change& change : changes) {
            auto row = SyncQueueCompanion::insert(change.entityType,
                                                  QStringLiteral("local-%1").arg(++index),
                                                  change.operation, "{}", "/demo", "POST");
            row.status = QString::fromLatin1(change.status);
            row.retryCount = change.retries;
            if (change.error)
                row.errorMessage = QString::fromUtf8(change.error);
            row.createdAt = now.addSecs(-change.secondsAgo);
            s.insert(SyncQueueData::table(), row);
        }
    });
    co_await writing;
    SyncActivityNotifier& log = context.syncActivity();
    log.logPull("contact", 0, QStringLiteral("No internet connection"));
    log.logPull("product", 128, std::nullopt);
    log.add(SyncLogEntry{"brand", "create", "push", "completed", now.addSecs(-3 * 3600), 0,
                         std::nullopt, 0, QStringLiteral("local-9")});
}

// A few products: with and without Arabic names, codes, variants and
// expiry dates, in and out of stock.
QCoro::Task<void> seedProducts(AppContext& context) {
    struct Item {
        const char* name;
        const char* nameAr;
        const char* code;
        double price;
        double quantity;
        bool variants;
        qint64 expiresInDays;
    };
    const Item items[] = {
        {"Green tea 250 g", "شاي أخضر ٢٥٠ غ", "TEA-250", 12.5, 40, false, 0},
        {"Arabic coffee 500 g", "قهوة عربية ٥٠٠ غ", "COF-500", 38, 4, true, 12},
        {"Fresh milk 1 L", "حليب طازج ١ لتر", "MLK-1", 6.75, 0, false, -2},
        {"Basmati rice 5 kg", "أرز بسمتي ٥ كغ", nullptr, 54, 120, false, 0},
        {"Olive oil 1 L", "زيت زيتون ١ لتر", "OIL-1", 42.9, 9, true, 0},
        {"Sugar 1 kg", nullptr, "SUG-1", 3.25, 75, false, 0},
    };
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([&items, now](Session& s) {
        for (const Item& item : items) {
            auto row = ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                 QString::fromUtf8(item.name), item.price);
            if (item.nameAr)
                row.nameAr = QString::fromUtf8(item.nameAr);
            if (item.code)
                row.code = QString::fromLatin1(item.code);
            row.quantity = item.quantity;
            row.hasVariants = item.variants;
            if (item.expiresInDays != 0)
                row.expiryDate = now.addDays(item.expiresInDays);
            row.createdAt = now;
            row.updatedAt = now;
            s.insert(Product::table(), row);
        }
    });
    co_await writing;
}

// Lets layouts, timers and queued loads run before a picture is taken.
void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void save(QWidget& window, const QString& file);

// A contact import file: four contacts and 23 rows that fail.
QString writeContactImportFile(const QString& path) {
    QByteArray text = "Name,Phone,Email,Address,Is Customer (1/0),Is Supplier (1/0),"
                      "Is Employee (1/0),Tax Number\n"
                      "Huda Saleh,0551234567,huda@shop.test,Riyadh,1,0,0,\n"
                      "Gulf Supplies,0112345678,,\"Jeddah, Port Road\",0,1,0,300123456700003\n";
    for (int i = 0; i < 23; ++i)
        text += i % 3 == 0 ? "Short row,0500000000\n" : " ,,,,1,0,0,\n";
    text += "Omar Khalid,,,,0,0,1,\nمحمد العتيبي,0509876543,,,1,1,0,";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

// The application's own logo file stands in for a business's logo.
QByteArray demoLogo() {
    QFile logo(QStringLiteral(":/assets/images/lumoralogo.svg"));
    logo.open(QIODevice::ReadOnly);
    return logo.readAll();
}

// The start over a data file that is not a database: the storage error screen.
void saveStorageError(const Look& look, const QList<Size>& sizes, const QString& folder) {
    QTemporaryDir data;
    {
        QSettings settings(data.filePath("settings.ini"), QSettings::IniFormat);
        settings.setValue("locale", look.language);
        QFile damaged(data.filePath("lumora_pos.db"));
        damaged.open(QIODevice::WriteOnly);
        damaged.write(QByteArray(4096, '\x5a'));
    }
    AppContextOptions options;
    options.settingsFile = data.filePath("settings.ini");
    options.databasePath = data.filePath("lumora_pos.db");
    options.secureStore = std::make_unique<MemorySecureStore>();
    AppContext context(std::move(options));
    const auto features = makeFeatures(context);
    settle(50);
    context.themeMode().setMode(look.switchedLive ? ThemeMode::light : look.mode);
    liveSwitch = look.switchedLive ? &context.themeMode() : nullptr;
    liveMode = look.mode;
    LumoraApp root(context);
    for (const Size& size : sizes) {
        root.resize(size.size);
        root.show();
        settle(300);
        save(root, QStringLiteral("%1/storage-error-%2-%3.png").arg(folder, look.name, size.name));
    }
}

// Saves the window as "<folder>/<name>-<look>-<size>.png" once the screen
// has had `settleMs` to load and paint.
std::function<void(const QString&)> shooter(QWidget& root, const QString& folder, const Look& look,
                                            const Size& size, int settleMs = 400) {
    return
        [&root, folder, lookName = look.name, sizeName = size.name, settleMs](const QString& name) {
            settle(settleMs);
            save(root, QStringLiteral("%1/%2-%3-%4.png").arg(folder, name, lookName, sizeName));
        };
}

void save(QWidget& window, const QString& file) {
    if (liveSwitch) {
        liveSwitch->setMode(ThemeMode::light);
        settle(100);
        liveSwitch->setMode(liveMode);
        settle(100);
    }
    window.grab().save(file);
    QTextStream(stdout) << file << "\n";
}

// A category tree, brands, units and their conversions, written as the
// screens would write them.
QCoro::Task<void> seedCatalogue(AppContext& context) {
    auto writing = context.database().transaction([](Session& s) {
        const auto ar = [](const char* text) { return std::optional(QString::fromUtf8(text)); };
        const QString drinks =
            CategoryRepository::create(s, {.name = "Drinks", .nameAr = ar("مشروبات")});
        CategoryRepository::create(s, {.name = "Hot drinks",
                                       .nameAr = ar("مشروبات ساخنة"),
                                       .parentId = drinks,
                                       .sortOrder = 1});
        CategoryRepository::create(
            s, {.name = "Juices", .nameAr = ar("عصائر"), .parentId = drinks, .sortOrder = 2});
        const QString food =
            CategoryRepository::create(s, {.name = "Groceries", .nameAr = ar("بقالة")});
        CategoryRepository::create(
            s, {.name = "Rice and grains", .nameAr = ar("أرز وحبوب"), .parentId = food});
        CategoryRepository::create(s, {.name = "Cleaning supplies with a long name",
                                       .nameAr = ar("مستلزمات التنظيف"),
                                       .sortOrder = 3});
        BrandRepository::create(s, "Al Marai", ar("المراعي"));
        BrandRepository::create(s, "Nadec", ar("نادك"));
        BrandRepository::create(s, "House brand", std::nullopt);
        const QString piece = UnitRepository::create(
            s, {.name = "Piece", .nameAr = ar("حبة"), .shortName = QString("pc")});
        const QString box = UnitRepository::create(
            s, {.name = "Box", .nameAr = ar("صندوق"), .shortName = QString("box")});
        const QString kilo = UnitRepository::create(
            s, {.name = "Kilogram", .nameAr = ar("كيلوغرام"), .shortName = QString("kg")});
        UnitRepository::create(s, {.name = "Litre", .nameAr = ar("لتر")});
        UnitConversionRepository::create(s, piece, box, 12);
        UnitConversionRepository::create(s, kilo, box, 2.5);
    });
    co_await std::move(writing);
}

// A product with a category, brand, unit, expiry date and two variants, for
// the product form; returns its id.
QCoro::Task<QString> seedFormProduct(AppContext& context) {
    auto writing = context.database().transaction([](Session& s) {
        const auto idOf = [&s](const char* table, const char* name) {
            return sqlToText(s.scalar(
                QStringLiteral("SELECT id FROM %1 WHERE name = ?").arg(QLatin1String(table)),
                {QString::fromLatin1(name)}));
        };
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
        ProductVariantRepository::create(
            s, id, {.name = "Light roast", .sellingPrice = 64, .quantity = 6});
        ProductVariantRepository::create(
            s, id, {.name = "Dark roast", .sellingPrice = 66, .quantity = 3.5});
        return id;
    });
    co_return co_await std::move(writing);
}

// Customers and suppliers, one customer with a statement and an order.
QCoro::Task<void> seedContacts(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        struct Person {
            const char* id;
            const char* name;
            const char* phone;
            bool customer, supplier, employee;
            double balance;
        };
        const Person people[] = {
            {"c-ahmad", "Ahmad Trading Co.", "0551234567", true, true, false, 1250},
            {"c-huda", "Huda Al-Salem", "0559876543", true, false, false, 0},
            {"c-nour", "Nour Supplies", "0112223344", false, true, false, -480.5},
            {"c-sami", "Sami Khoury", "0501112233", false, false, true, 0},
        };
        for (const Person& p : people) {
            auto row = ContactsCompanion::insert(p.id, QString::fromUtf8(p.name));
            row.phone = QString::fromLatin1(p.phone);
            row.email = QStringLiteral("%1@shop.test").arg(QLatin1String(p.id).mid(2));
            row.address = QStringLiteral("King Fahd Road, Riyadh");
            row.taxNumber = QStringLiteral("300123456700003");
            row.isCustomer = p.customer;
            row.isSupplier = p.supplier;
            row.isEmployee = p.employee;
            row.balance = p.balance;
            row.createdAt = now;
            row.updatedAt = now;
            s.insert(Contact::table(), row);
        }
        const struct {
            const char* type;
            double debit, credit;
            const char* description;
            int daysAgo;
        } lines[] = {{"POS_RV", 1500, 0, "Counter sale", 20},
                     {"RV", 0, 600, "Cash received", 14},
                     {"JV", 250, 0, "Delivery charge", 9},
                     {"CN", 0, 120.5, "Returned items", 3},
                     {"ADJ", 45, 0, "", 1}};
        int n = 0;
        for (const auto& line : lines) {
            const QString id = QStringLiteral("v-%1").arg(++n);
            auto voucher = VouchersCompanion::insert(
                id, QStringLiteral("V-2024-%1").arg(n, 4, 10, QChar('0')),
                QString::fromLatin1(line.type), now.addDays(-line.daysAgo));
            voucher.status = QStringLiteral("approved");
            voucher.contactId = QStringLiteral("c-ahmad");
            s.insert(Voucher::table(), voucher);
            auto item = VoucherItemsCompanion::insert(id + "-1", id, "acc", "Account");
            item.debit = line.debit;
            item.credit = line.credit;
            item.description = QString::fromUtf8(line.description);
            s.insert(VoucherItem::table(), item);
        }
        auto order = OrdersCompanion::insert("8b1f2c3d-0000-4000-8000-00a1b2c3d4e5", 1500);
        order.orderStatus = QStringLiteral("completed");
        order.customerId = QStringLiteral("c-ahmad");
        order.createdAt = now.addDays(-20);
        s.insert(Order::table(), order);
    });
    co_await writing;
}

// A small chart of accounts (a system cash account, a parent with children,
// a negative balance, a role) and postings on the main cash account.
QCoro::Task<void> seedAccounts(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        const struct {
            const char* id;
            const char* code;
            const char* name;
            const char* nameAr;
            const char* type;
            const char* parent;
            bool isParent, isSystem;
            double balance;
            const char* role;
        } accounts[] = {
            {"a-1", "1", "Assets", "الأصول", "asset", "", true, true, 0, ""},
            {"a-11", "11", "Current Assets", "الأصول المتداولة", "asset", "a-1", true, false, 0,
             ""},
            {"a-111", "1110", "Main Cash", "الصندوق الرئيسي", "asset", "a-11", false, true,
             12450.75, "main_cash"},
            {"a-112", "1120", "Main Bank Account", "الحساب البنكي الرئيسي", "asset", "a-11", false,
             false, 84210.5, "bank"},
            {"a-113", "1130", "Accounts Receivable", "ذمم العملاء", "asset", "a-11", false, false,
             -320.4, "accounts_receivable"},
            {"a-2", "2", "Liabilities", "الالتزامات", "liability", "", true, true, 0, ""},
            {"a-21", "2110", "Accounts Payable", "ذمم الموردين", "liability", "a-2", false, false,
             -15800, "accounts_payable"},
            {"a-3", "3", "Equity", "حقوق الملكية", "equity", "", true, false, 0, ""},
            {"a-4", "4", "Revenue", "الإيرادات", "revenue", "", true, false, 0, ""},
            {"a-41", "4100", "Sales Revenue", "إيرادات المبيعات", "revenue", "a-4", false, false,
             -98500, "sales_revenue"},
            {"a-5", "5", "Expenses", "المصروفات", "expense", "", true, false, 0, ""},
            {"a-51", "5100", "Rent", "الإيجار", "expense", "a-5", false, false, 6000, ""},
        };
        for (const auto& a : accounts) {
            auto row = AccountsCompanion::insert(
                QString::fromLatin1(a.id), QString::fromLatin1(a.code), QString::fromUtf8(a.name),
                QString::fromLatin1(a.type),
                QString::fromLatin1(a.type) == QLatin1String("asset") ||
                        QString::fromLatin1(a.type) == QLatin1String("expense")
                    ? QStringLiteral("debit")
                    : QStringLiteral("credit"));
            row.nameAr = QString::fromUtf8(a.nameAr);
            if (*a.parent)
                row.parentId = QString::fromLatin1(a.parent);
            row.isParent = a.isParent;
            row.isSystem = a.isSystem;
            row.currentBalance = a.balance;
            row.openingBalance = a.isParent ? 0.0 : 1000.0;
            if (*a.role)
                row.defaultFor = QString::fromLatin1(a.role);
            row.synced = true;
            row.createdAt = now;
            s.insert(Account::table(), row);
        }
        const struct {
            const char* type;
            double debit, credit;
            const char* description;
            int daysAgo;
        } lines[] = {{"POS_RV", 2400, 0, "Counter sales", 12},
                     {"PV", 0, 850, "Supplier payment", 9},
                     {"RV", 1200, 0, "Customer payment", 6},
                     {"PV", 0, 300.25, "Delivery charge", 2}};
        int n = 0;
        for (const auto& line : lines) {
            const QString id = QStringLiteral("av-%1").arg(++n);
            auto voucher = VouchersCompanion::insert(
                id, QStringLiteral("V-2024-%1").arg(100 + n, 4, 10, QChar('0')),
                QString::fromLatin1(line.type), now.addDays(-line.daysAgo));
            voucher.status = QStringLiteral("approved");
            s.insert(Voucher::table(), voucher);
            auto item = VoucherItemsCompanion::insert(id + "-1", id, "a-111", "Main Cash");
            item.debit = line.debit;
            item.credit = line.credit;
            item.description = QString::fromUtf8(line.description);
            s.insert(VoucherItem::table(), item);
        }
    });
    co_await writing;
}

// Vouchers the accounting screens write, beside the approved ones of the
// chart: a draft payment of two lines with its narration, a journal entry
// and a reversed receipt.
QCoro::Task<void> seedVouchers(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        const struct {
            const char* id;
            const char* number;
            const char* type;
            const char* status;
            const char* description;
            const char* debitAccount;
            const char* debitName;
            const char* creditAccount;
            const char* creditName;
            double amount;
            int hoursAgo;
        } vouchers[] = {
            {"vs-1", "PV-2024-0142", "PV", "draft", "Shop rent for March", "a-51", "Rent", "a-111",
             "Main Cash", 1500, 1},
            {"vs-2", "JV-2024-0031", "JV", "draft", "", "a-112", "Main Bank Account", "a-111",
             "Main Cash", 4000, 3},
            {"vs-3", "RV-2024-0088", "RV", "reversed", "Customer payment", "a-111", "Main Cash",
             "a-113", "Accounts Receivable", 640.5, 30},
        };
        for (const auto& v : vouchers) {
            const QString id = QString::fromLatin1(v.id);
            auto row = VouchersCompanion::insert(id, QString::fromLatin1(v.number),
                                                 QString::fromLatin1(v.type),
                                                 now.addSecs(-3600 * v.hoursAgo));
            row.status = QString::fromLatin1(v.status);
            if (*v.description)
                row.description = QString::fromUtf8(v.description);
            row.totalAmount = v.amount;
            // Stored after the chart's vouchers, so the list opens on them.
            row.createdAt = now.addSecs(-v.hoursAgo);
            s.insert(Voucher::table(), row);
            auto debit = VoucherItemsCompanion::insert(id + "-1", id, v.debitAccount, v.debitName);
            debit.debit = v.amount;
            if (*v.description)
                debit.description = QString::fromUtf8(v.description);
            s.insert(VoucherItem::table(), debit);
            auto credit =
                VoucherItemsCompanion::insert(id + "-2", id, v.creditAccount, v.creditName);
            credit.credit = v.amount;
            s.insert(VoucherItem::table(), credit);
        }
    });
    co_await writing;
}

// Sales orders of every status and source over the last days, some today,
// with their lines; one pending online order with a customer and a coupon.
QCoro::Task<void> seedOrders(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        struct Sale {
            const char* id;
            const char* status;
            const char* source;
            const char* payment;
            int minutesAgo;
            double amount;
        };
        const Sale sales[] = {
            {"3c9e7a10-aaaa-4000-8000-0000000d7e1a", "pending", "online_store", "card", 5, 126.5},
            {"5d2b8c41-bbbb-4000-8000-00000b51c2f3", "completed", "pos", "cash", 40, 58},
            {"7a4f6e22-cccc-4000-8000-00000a9e4c51", "confirmed", "pos_mobile", "bank_transfer", 90,
             240},
            {"9e1d3b53-dddd-4000-8000-0000005f8a2b", "delivered", "pos_web", "card", 60 * 26,
             75.25},
            {"2f8c5a64-eeee-4000-8000-00000c3d7b94", "cancelled", "pos", "cash", 60 * 50, 19},
            {"6b3e9d75-ffff-4000-8000-000001e6f0a7", "refunded", "pos", "cash", 60 * 52, -19},
        };
        const struct {
            const char* name;
            double quantity, price, cost, tax;
        } lines[] = {{"Green Tea 500 g", 2, 24.5, 18, 3.5},
                     {"Arabic Coffee", 1, 45, 30, 0},
                     {"Dates Box (Sukkari)", 3, 11, 8, 0}};
        // The lines' products are stored, as a sale's always are (a return
        // of them refuses goods that are gone), but out of sale: the
        // catalogue's pictures are taken over the seeded products only.
        for (int l = 0; l < 3; ++l) {
            auto product =
                ProductsCompanion::insert(QStringLiteral("p-order-%1").arg(l),
                                          QString::fromUtf8(lines[l].name), lines[l].price);
            product.purchasePrice = lines[l].cost;
            product.active = false;
            s.insert(Product::table(), product);
        }
        int n = 0;
        for (const Sale& sale : sales) {
            auto order = OrdersCompanion::insert(QLatin1String(sale.id), sale.amount);
            order.orderStatus = QLatin1String(sale.status);
            order.source = QLatin1String(sale.source);
            order.paymentMethod = QLatin1String(sale.payment);
            order.createdAt = now.addSecs(-60LL * sale.minutesAgo);
            if (n == 0) {
                order.customerId = QStringLiteral("c-huda");
                order.couponCode = QStringLiteral("SPRING10");
                order.couponDiscount = 5;
                order.totalTax = 3.5;
            }
            s.insert(Order::table(), order);
            const double sign = sale.amount < 0 ? -1 : 1;
            for (int l = 0; l < (n == 0 ? 3 : 1 + n % 2); ++l) {
                auto line = OrderItemsCompanion::insert(
                    QStringLiteral("ol-%1-%2").arg(n).arg(l), QLatin1String(sale.id),
                    QStringLiteral("p-order-%1").arg(l), QString::fromUtf8(lines[l].name),
                    sign * lines[l].quantity, lines[l].price);
                line.purchasePrice = lines[l].cost;
                line.tax = lines[l].tax;
                s.insert(OrderItem::table(), line);
            }
            ++n;
        }
    });
    co_await writing;
}

// A fortnight of sales at the hours a shop sells, on the seeded products, and
// a few products running low or near their expiry: the dashboard's figures.
QCoro::Task<void> seedDashboard(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        QStringList products;
        for (const ResultRow& row :
             s.customSelect(QStringLiteral("SELECT id FROM products WHERE active = 1 "
                                           "AND product_type <> 'service' ORDER BY name LIMIT 8")))
            products << row.text(QStringLiteral("id"));
        if (products.isEmpty())
            return;
        const QDate today = now.date();
        const char* statuses[] = {"completed", "completed", "delivered", "pending",
                                  "confirmed", "completed", "cancelled", "processing"};
        const int hours[] = {9, 10, 11, 12, 13, 13, 14, 16, 17, 18, 19, 20, 21};
        int n = 0;
        for (int day = 13; day >= 0; --day) {
            const int count = 6 + (day * 7) % 9;
            for (int i = 0; i < count; ++i, ++n) {
                const QDateTime at(today.addDays(-day),
                                   QTime(hours[(i * 5 + day) % 13], (i * 17) % 60));
                if (at > now)
                    continue;
                const QString id = QStringLiteral("dash-%1").arg(n, 4, 10, QChar('0'));
                const int lines = 1 + n % 3;
                double amount = 0;
                for (int l = 0; l < lines; ++l) {
                    const double price = 12.5 + 9 * ((n + l) % 6);
                    const double quantity = 1 + (n + 2 * l) % 3;
                    amount += price * quantity;
                    auto line =
                        OrderItemsCompanion::insert(QStringLiteral("%1-%2").arg(id).arg(l), id,
                                                    products[(n * 3 + l) % products.size()],
                                                    QStringLiteral("Item"), quantity, price);
                    s.insert(OrderItem::table(), line);
                }
                auto order = OrdersCompanion::insert(id, amount);
                order.orderStatus = QLatin1String(statuses[n % 8]);
                order.createdAt = at;
                s.insert(Order::table(), order);
            }
        }
        for (int i = 0; i < products.size() && i < 4; ++i)
            s.customUpdate(QStringLiteral("UPDATE products SET expiry_date = ?1 WHERE id = ?2"),
                           {now.addSecs(3600LL * (5 + 70 * i * i)).toSecsSinceEpoch(), products[i]},
                           {QStringLiteral("products")});
        for (int i = 4; i < products.size(); ++i)
            s.customUpdate(QStringLiteral("UPDATE products SET quantity = ?1 WHERE id = ?2"),
                           {i * 1.5 - 5, products[i]}, {QStringLiteral("products")});
    });
    co_await writing;
}

// Point-of-sale stock: products of the seeded categories, one with variants
// and one sold by the piece or by the box of 12.
QCoro::Task<void> seedPointOfSale(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        const auto idOf = [&s](const char* table, const char* name) {
            return sqlToText(s.scalar(
                QStringLiteral("SELECT id FROM %1 WHERE name = ?").arg(QLatin1String(table)),
                {QString::fromUtf8(name)}));
        };
        struct Item {
            const char* name;
            const char* nameAr;
            const char* category;
            double price;
            double quantity;
            double tax;
        };
        const Item items[] = {
            {"Mango juice 1 L", "عصير مانجو ١ لتر", "Juices", 9.5, 24, 15},
            {"Orange juice 1 L", "عصير برتقال ١ لتر", "Juices", 8.75, 0, 15},
            {"Cardamom tea 100 g", "شاي بالهيل ١٠٠ غ", "Hot drinks", 14, 30, 15},
            {"Jasmine rice 2 kg", "أرز ياسمين ٢ كغ", "Rice and grains", 21.5, 60, 0},
            {"Dish soap 750 ml", "سائل جلي ٧٥٠ مل", "Cleaning supplies with a long name", 11.25, 18,
             15},
        };
        for (const Item& item : items) {
            auto row = ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                 QString::fromUtf8(item.name), item.price);
            row.nameAr = QString::fromUtf8(item.nameAr);
            row.categoryId = idOf("categories", item.category);
            row.quantity = item.quantity;
            row.tax = item.tax;
            row.createdAt = now;
            row.updatedAt = now;
            s.insert(Product::table(), row);
        }
        // Soap by the piece or by the box of 12.
        auto soap = ProductsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                              QStringLiteral("Hand soap"), 4.5);
        soap.purchasePrice = 3.25;
        soap.nameAr = QString::fromUtf8("صابون يدين");
        soap.categoryId = idOf("categories", "Cleaning supplies with a long name");
        soap.quantity = 240;
        soap.unitId = idOf("units", "Piece");
        soap.multiUnitEnabled = true;
        soap.createdAt = now;
        soap.updatedAt = now;
        s.insert(Product::table(), soap);
        // The coffee's sizes.
        const QString coffee = idOf("products", "Arabic coffee 500 g");
        const std::tuple<const char*, const char*, double, double> sizes[] = {
            {"Light roast", "تحميص فاتح", 38, 6}, {"Dark roast", "تحميص غامق", 40, 0}};
        qint64 order = 0;
        for (const auto& [name, nameAr, price, quantity] : sizes) {
            auto v =
                ProductVariantsCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                 coffee, QString::fromUtf8(name));
            v.nameAr = QString::fromUtf8(nameAr);
            v.sellingPrice = price;
            v.quantity = quantity;
            v.sortOrder = ++order;
            v.createdAt = now;
            v.updatedAt = now;
            s.insert(ProductVariant::table(), v);
        }
    });
    co_await std::move(writing);
}

// A cart of a few lines: one of them in boxes, one with a discount.
QCoro::Task<void> fillCart(AppContext& context, CartNotifier& cart) {
    auto reading = context.database().run([](Session& s) {
        return s.select(Product::table(), {.where = QStringLiteral("active = 1"),
                                           .orderBy = QStringLiteral("name ASC")});
    });
    const QList<Product> products = co_await std::move(reading);
    const auto add = [&](const QString& name, int times) {
        for (const Product& p : products)
            if (p.name == name)
                for (int i = 0; i < times; ++i)
                    cart.addProduct(p);
    };
    add("Green tea 250 g", 2);
    add("Mango juice 1 L", 3);
    add("Hand soap", 2);
    add("Basmati rice 5 kg", 1);
    for (const CartItem& line : cart.state().items) {
        if (line.name == QLatin1String("Hand soap")) {
            auto unit = context.database().run([](Session& s) {
                return sqlToText(
                    s.scalar(QStringLiteral("SELECT id FROM units WHERE name = 'Box'"), {}));
            });
            const QString box = co_await std::move(unit);
            cart.updateUnit(line.cartKey(), box, QStringLiteral("Box"), 12);
        }
        if (line.name == QLatin1String("Basmati rice 5 kg"))
            cart.updateItemDiscount(line.cartKey(), 4);
    }
}

// A product with variants, a supplier, a category and some activity: sales
// (one in boxes), purchases and stock counts.
QCoro::Task<void> seedProductDetail(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        const QString id = QStringLiteral("p-detail");
        auto category = CategoriesCompanion::insert("cat-coffee", "Coffee and tea");
        category.nameAr = QString::fromUtf8("قهوة وشاي");
        s.insert(Category::table(), category);
        auto box = UnitsCompanion::insert("unit-box-12", "Box of 12");
        box.shortName = QStringLiteral("box");
        s.insert(Unit::table(), box);
        auto row = ProductsCompanion::insert(id, "Arabic coffee 500 g", 38);
        row.nameAr = QString::fromUtf8("قهوة عربية ٥٠٠ غ");
        row.code = QStringLiteral("COF-500");
        row.purchasePrice = 29.5;
        row.quantity = 18;
        row.reorderLevel = 20;
        row.tax = 15;
        row.discount = 5;
        row.discountType = QStringLiteral("percent");
        row.supplierId = QStringLiteral("c-ahmad");
        row.categoryId = QStringLiteral("cat-coffee");
        row.hasVariants = true;
        row.createdAt = now;
        row.updatedAt = now;
        s.insert(Product::table(), row);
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
        const struct {
            double quantity, price;
            bool boxes;
            int daysAgo;
        } sales[] = {{2, 38, false, 1}, {1, 456, true, 3}, {3.5, 38, false, 6}, {1, 38, false, 9}};
        n = 0;
        for (const auto& sale : sales) {
            const QString order = QStringLiteral("o-detail-%1").arg(++n);
            auto header = OrdersCompanion::insert(order, sale.quantity * sale.price);
            header.orderStatus = QStringLiteral("completed");
            header.createdAt = now.addDays(-sale.daysAgo);
            s.insert(Order::table(), header);
            auto line = OrderItemsCompanion::insert(order + "-1", order, id, "Arabic coffee",
                                                    sale.quantity, sale.price);
            if (sale.boxes) {
                line.unitId = QStringLiteral("unit-box-12");
                line.conversionFactor = 12.0;
            }
            s.insert(OrderItem::table(), line);
        }
        for (int i = 1; i <= 2; ++i) {
            const QString po = QStringLiteral("po-detail-%1").arg(i);
            s.insert(PurchaseOrder::table(),
                     PurchaseOrdersCompanion::insert(po, QStringLiteral("PO-%1").arg(i), "c-ahmad",
                                                     now.addDays(-10 * i)));
            s.insert(PurchaseOrderItem::table(),
                     PurchaseOrderItemsCompanion::insert(po + "-1", po, id, 24 * i, 29.5,
                                                         24 * i * 29.5));
        }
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

// Service items for their list: a repair, a delivery and a monthly visit.
QCoro::Task<void> seedServiceItems(ServiceItemRepository& services) {
    const std::tuple<const char*, const char*, const char*, double> items[] = {
        {"Screen repair", "شاشة - إصلاح", "SRV-REP", 150},
        {"Home delivery", "توصيل للمنزل", "SRV-DEL", 15},
        {"Monthly maintenance visit", "زيارة صيانة شهرية", "SRV-MNT", 320.5}};
    for (const auto& [name, nameAr, code, price] : items) {
        auto creating = services.create({.code = QString::fromLatin1(code),
                                         .name = QString::fromLatin1(name),
                                         .nameAr = QString::fromUtf8(nameAr),
                                         .sellingPrice = price});
        co_await creating;
    }
}

// Stock takes of every status: one being counted (some lines matched, some
// over, some short), one completed for the report, one cancelled with notes.
struct SeededStockTakes {
    QString counting;
    QString completed;
};

QCoro::Task<SeededStockTakes> seedStockTakes(StockTakeRepository& takes) {
    SeededStockTakes seeded;
    const auto countSome = [&takes](const QString& id) -> QCoro::Task<void> {
        auto reading = takes.getItems(id);
        const QList<StockTakeItem> items = co_await std::move(reading);
        const double offsets[] = {0, 2, -1, 0, 3, -4, 0, 1};
        for (qsizetype i = 0; i < items.size() && i < 16; ++i) {
            const double counted =
                std::max(0.0, items[i].systemQuantity + offsets[i % std::size(offsets)]);
            auto writing = takes.updateItemCount(items[i].id, counted);
            co_await std::move(writing);
        }
    };
    auto first = takes.create({.date = QDateTime(QDate(2026, 2, 2), QTime(9, 0)),
                               .notes = QStringLiteral("Back room shelves"),
                               .reference = QStringLiteral("ST-0001"),
                               .scopeType = QStringLiteral("full")});
    seeded.completed = co_await std::move(first);
    auto counting = countSome(seeded.completed);
    co_await std::move(counting);
    auto completing = takes.complete(seeded.completed);
    co_await std::move(completing);
    auto second = takes.create({.date = QDateTime(QDate(2026, 2, 9), QTime(9, 0)),
                                .notes = QStringLiteral("Recount after delivery mix-up"),
                                .reference = QStringLiteral("ST-0002"),
                                .scopeType = QStringLiteral("product"),
                                .scopeValue = QStringLiteral("none")});
    const QString dropped = co_await std::move(second);
    auto cancelling = takes.cancel(dropped);
    co_await std::move(cancelling);
    auto third = takes.create({.date = QDateTime(QDate(2026, 2, 16), QTime(9, 0)),
                               .reference = QStringLiteral("ST-0003"),
                               .scopeType = QStringLiteral("full")});
    seeded.counting = co_await std::move(third);
    auto countingThird = countSome(seeded.counting);
    co_await std::move(countingThird);
    co_return seeded;
}

// Purchase orders of every status from the seeded suppliers, with lines of
// the seeded products.
QCoro::Task<void> seedPurchaseOrders(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        QList<std::pair<QString, double>> products;
        for (const ResultRow& row : s.customSelect(
                 QStringLiteral("SELECT id, purchase_price FROM products WHERE active = 1 "
                                "ORDER BY name LIMIT 4")))
            products.append({row.text(QStringLiteral("id")),
                             std::max(2.5, row.real(QStringLiteral("purchase_price")))});
        if (products.isEmpty())
            return;
        const struct {
            const char* status;
            const char* supplier;
            int daysAgo;
            int lines;
        } orders[] = {{"draft", "c-ahmad", 0, 3},    {"approved", "c-nour", 2, 2},
                      {"received", "c-ahmad", 5, 4}, {"cancelled", "c-nour", 9, 1},
                      {"sent", "c-gone", 12, 2},     {"draft", "c-nour", 15, 1}};
        int n = 0;
        for (const auto& order : orders) {
            ++n;
            const QString id = QStringLiteral("po-shot-%1").arg(n);
            double total = 0;
            for (int l = 0; l < order.lines; ++l) {
                const auto& [product, price] = products[l % products.size()];
                const double quantity = 12.0 * (l + 1);
                auto line =
                    PurchaseOrderItemsCompanion::insert(id + QStringLiteral("-%1").arg(l), id,
                                                        product, quantity, price, quantity * price);
                s.insert(PurchaseOrderItem::table(), line);
                total += quantity * price;
            }
            auto row = PurchaseOrdersCompanion::insert(
                id, QStringLiteral("PO-%1").arg(40 + n, 4, 10, QLatin1Char('0')),
                QLatin1String(order.supplier), now.addDays(-order.daysAgo));
            row.status = QLatin1String(order.status);
            row.totalAmount = total;
            if (n == 1) {
                row.expectedDate = now.addDays(7);
                row.notes = QStringLiteral("Deliver to the back door before 10 am");
            }
            s.insert(PurchaseOrder::table(), row);
        }
    });
    co_await std::move(writing);
}

// What suppliers are owed: purchase invoices and payments on the payables
// account (one supplier owed, one overpaid, one gone and settled) and a
// payment still a draft.
QCoro::Task<void> seedSupplierDues(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        const struct {
            const char* type;
            const char* status;
            const char* contact;
            double credit, debit;
            int daysAgo;
            const char* description;
        } postings[] = {
            {"PURCHASE_PV", "approved", "c-ahmad", 4830, 0, 10, "Purchase Invoice from PO-0043"},
            {"PURCHASE_PV", "approved", "c-nour", 600, 0, 8, "Purchase Invoice from PO-0041"},
            {"PV", "approved", "c-ahmad", 0, 1500, 4, "Bank transfer, March"},
            {"PV", "approved", "c-nour", 0, 750, 3, "Cash paid at delivery"},
            {"PURCHASE_PV", "approved", "c-gone", 310, 0, 6, "Purchase Invoice from PO-0045"},
            {"PV", "approved", "c-gone", 0, 310, 5, ""},
            {"PURCHASE_PV", "approved", "c-ahmad", 920, 0, 2, "Purchase Invoice from PO-0042"},
            {"PV", "draft", "c-ahmad", 0, 200, 0, "Second instalment"},
        };
        int n = 0;
        for (const auto& p : postings) {
            const QString id = QStringLiteral("v-due-%1").arg(++n);
            const bool invoice = QLatin1String(p.type) == QLatin1String("PURCHASE_PV");
            auto voucher = VouchersCompanion::insert(
                id,
                QStringLiteral("%1-2026-%2").arg(invoice ? "PI" : "PV").arg(n, 4, 10, QChar('0')),
                QString::fromLatin1(p.type), now.addDays(-p.daysAgo));
            voucher.status = QString::fromLatin1(p.status);
            voucher.contactId = QString::fromLatin1(p.contact);
            voucher.totalAmount = p.credit + p.debit;
            voucher.description = QString::fromUtf8(p.description);
            voucher.createdAt = now.addDays(-p.daysAgo);
            s.insert(Voucher::table(), voucher);
            auto payable = VoucherItemsCompanion::insert(id + "-1", id, "a-21",
                                                         QStringLiteral("Accounts Payable"));
            payable.credit = p.credit;
            payable.debit = p.debit;
            s.insert(VoucherItem::table(), payable);
            auto other = VoucherItemsCompanion::insert(id + "-2", id, invoice ? "a-111" : "a-112",
                                                       QStringLiteral("Other"));
            other.debit = p.credit;
            other.credit = p.debit;
            s.insert(VoucherItem::table(), other);
        }
    });
    co_await std::move(writing);
}

// Customers' sales on the receivable account and a payment, dated over 0 to
// 120 days back, so the ageing report fills each of its columns.
QCoro::Task<void> seedReceivables(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        const struct {
            const char* contact;
            double debit, credit;
            int daysAgo;
        } postings[] = {
            {"c-huda", 640, 0, 3},   {"c-huda", 1250, 0, 45},   {"c-huda", 0, 500, 12},
            {"c-ahmad", 980, 0, 75}, {"c-ahmad", 2100, 0, 120}, {"c-ahmad", 415.5, 0, 20},
        };
        int n = 0;
        for (const auto& p : postings) {
            const QString id = QStringLiteral("v-ar-%1").arg(++n);
            auto voucher = VouchersCompanion::insert(
                id, QStringLiteral("RV-2026-%1").arg(n, 4, 10, QChar('0')), QStringLiteral("SV"),
                now.addDays(-p.daysAgo));
            voucher.status = QStringLiteral("approved");
            voucher.contactId = QString::fromLatin1(p.contact);
            voucher.totalAmount = p.debit + p.credit;
            voucher.createdAt = now.addDays(-p.daysAgo);
            s.insert(Voucher::table(), voucher);
            auto receivable = VoucherItemsCompanion::insert(id + "-1", id, "a-113",
                                                            QStringLiteral("Accounts Receivable"));
            receivable.debit = p.debit;
            receivable.credit = p.credit;
            s.insert(VoucherItem::table(), receivable);
            auto other = VoucherItemsCompanion::insert(
                id + "-2", id, p.debit > 0 ? "a-41" : "a-111", QStringLiteral("Other"));
            other.debit = p.credit;
            other.credit = p.debit;
            s.insert(VoucherItem::table(), other);
        }
    });
    co_await std::move(writing);
}

// A few rows typed into the entry grid, one with a price it refuses.
void fillEntryGrid(QuickProductEntryScreen& screen) {
    EntryGridModel& model = screen.model();
    const std::pair<const char*, const char*> rows[] = {
        {"Green tea 100g", "12.50"}, {"Basmati rice 5kg", "48"}, {"Olive oil 1L", "1.2.3"}};
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            model.addRow();
        model.setData(model.index(i, model.columnOf("name")), QString::fromLatin1(rows[i].first),
                      Qt::EditRole);
        model.setData(model.index(i, model.columnOf("sellingPrice")),
                      QString::fromLatin1(rows[i].second), Qt::EditRole);
        model.setData(model.index(i, model.columnOf("code")),
                      QStringLiteral("62810%1").arg(i + 4411), Qt::EditRole);
    }
}

// Sales returns of each status, one with a customer and two lines, and a
// purchase return to a supplier; their numbers are drawn as the forms draw them.
QCoro::Task<QString> seedReturns(AppContext& context) {
    const QDateTime now = QDateTime::currentDateTime();
    auto writing = context.database().transaction([now](Session& s) {
        const auto line = [](const char* name, double quantity, double price, double tax) {
            return ReturnItemInput{.productId = QStringLiteral("p-order-0"),
                                   .productName = QString::fromUtf8(name),
                                   .quantity = quantity,
                                   .unitPrice = price,
                                   .purchasePrice = price * 0.6,
                                   .tax = tax};
        };
        const QString shown =
            ReturnRepository::createIn(s, ReturnKind::sales,
                                       {.contactId = QStringLiteral("c-huda"),
                                        .items = {line("Arabic coffee 250g", 2, 32.5, 9.75),
                                                  line("Dates box (Ajwa) 1kg", 1, 85, 12.75)},
                                        .reason = QStringLiteral("Damaged packaging"),
                                        .refundMethod = QStringLiteral("cash"),
                                        .returnDate = now.addDays(-1)},
                                       now, false)
                .returnId;
        const QString approved =
            ReturnRepository::createIn(s, ReturnKind::sales,
                                       {.items = {line("Green tea 100g", 3, 12.5, 0)},
                                        .refundMethod = QStringLiteral("bank"),
                                        .returnDate = now.addDays(-3)},
                                       now, false)
                .returnId;
        ReturnRepository::changeStatusIn(s, ReturnKind::sales, approved, "approve", false);
        const QString reversed =
            ReturnRepository::createIn(s, ReturnKind::sales,
                                       {.contactId = QStringLiteral("c-ahmad"),
                                        .items = {line("Olive oil 1L", 1, 41, 6.15)},
                                        .refundMethod = QStringLiteral("receivable"),
                                        .returnDate = now.addDays(-6)},
                                       now, false)
                .returnId;
        ReturnRepository::changeStatusIn(s, ReturnKind::sales, reversed, "approve", false);
        ReturnRepository::changeStatusIn(s, ReturnKind::sales, reversed, "reverse", false);
        ReturnRepository::createIn(s, ReturnKind::purchase,
                                   {.contactId = QStringLiteral("c-nour"),
                                    .items = {line("Basmati rice 5kg", 6, 48, 0)},
                                    .reason = QStringLiteral("Short expiry"),
                                    .returnDate = now.addDays(-2)},
                                   now, false);
        return shown;
    });
    co_return co_await std::move(writing);
}

// Currencies as a pull leaves them (stored, and handed to the list), a few
// fixed assets bought over the last years, two taxes and three partners.
void seedFinance(FinanceFeature& finance) {
    const JsonArray currencies = parseJson(QByteArray(R"([
        {"id":1,"currency_code":"SAR","currency_symbol":"SAR","exchange_rate":1,"is_base":1,
         "name":{"en":"Saudi Riyal","ar":"ريال سعودي"}},
        {"id":2,"currency_code":"USD","currency_symbol":"$","exchange_rate":3.75,
         "name":{"en":"US Dollar","ar":"دولار أمريكي"}},
        {"id":3,"currency_code":"EUR","currency_symbol":"€","exchange_rate":4.08,
         "name":{"en":"Euro","ar":"يورو"}},
        {"id":4,"currency_code":"AED","currency_symbol":"AED","exchange_rate":1.02,
         "name":{"en":"UAE Dirham","ar":"درهم إماراتي"}}])"))
                                     .toArray();
    finance.currencies().loadFromServer(currencies);
    const QString usd = finance.currencies().items().at(1).id;
    finance.currencies().updateRate(usd, 3.76);
    finance.currencies().updateRate(usd, 3.7512);
    const QDateTime now = QDateTime::currentDateTime();
    struct Asset {
        const char* name;
        const char* nameAr;
        int daysAgo;
        double price;
        double salvage;
        qint64 months;
        const char* location;
    };
    for (const Asset& a :
         {Asset{"Delivery van", "شاحنة توصيل", 900, 96000, 12000, 60, "Riyadh"},
          Asset{"Cold room", "غرفة تبريد", 420, 54000, 4000, 96, "Warehouse"},
          Asset{"Point-of-sale terminals", "أجهزة نقاط البيع", 1500, 18000, 0, 36, "Branch 2"},
          Asset{"Office furniture", "أثاث مكتبي", 120, 22500, 1500, 84, "Head office"}})
        QCoro::waitFor(finance.fixedAssets().create({.name = QString::fromUtf8(a.name),
                                                     .nameAr = QString::fromUtf8(a.nameAr),
                                                     .purchaseDate = now.addDays(-a.daysAgo),
                                                     .purchasePrice = a.price,
                                                     .salvageValue = a.salvage,
                                                     .usefulLifeMonths = a.months,
                                                     .location = QString::fromUtf8(a.location)}));
    finance.taxes().add({.name = "VAT",
                         .nameAr = QString::fromUtf8("ضريبة القيمة المضافة"),
                         .rate = 15,
                         .isDefault = true,
                         .description = QString("Standard rate")});
    finance.taxes().add({.name = "Tourism levy",
                         .nameAr = QString::fromUtf8("رسوم السياحة"),
                         .rate = 7.5,
                         .type = TaxType::inclusive});
    finance.partners().add({.name = "Khalid Al-Harbi",
                            .nameAr = QString::fromUtf8("خالد الحربي"),
                            .capital = 300000,
                            .percentage = 60,
                            .joinDate = now.addYears(-4),
                            .phone = QString("0501234567")});
    finance.partners().add({.name = "Noura Al-Qahtani",
                            .nameAr = QString::fromUtf8("نورة القحطاني"),
                            .capital = 150000,
                            .percentage = 30,
                            .joinDate = now.addYears(-2)});
}

// A file for the import screen: three good rows, then rows with every kind
// of problem, more of them than the error table lists.
QString writeImportSample(const QString& path) {
    QStringList lines{QStringLiteral("Code,Name (EN),Name (AR),Selling Price,Purchase Price,"
                                     "Quantity,Tax%,Discount,Discount Type,Category,Brand,Unit"),
                      QString::fromUtf8("00981,Cardamom 100g,هيل 100غ,14.5,9.25,30,15,,flat,"
                                        "Spices,Al Bayt,Piece"),
                      QString::fromUtf8("00982,\"Saffron, Super Negin\",زعفران,45,31,12,15,5,"
                                        "percent,Spices,,Piece"),
                      QStringLiteral("00983,Rose water 250ml,,6,3.5,48,15,,,Drinks,,Bottle")};
    const QStringList broken{
        QStringLiteral("00990,,,5,,,,,,,,"), QStringLiteral("00991,Dates 1kg,,-3,,,,,,,,"),
        QStringLiteral("00992,Honey,,twelve,,,,,,,,"),
        QStringLiteral("00993,Olive oil,,20,,,,2,fixed,,,"), QStringLiteral("00994,Tahini,,9,,")};
    for (int i = 0; i < 14; ++i)
        lines += broken;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8());
    return path;
}

// The server reports' answers, scripted: a client that answers each report
// path with its body, read by the reports' own readers.
class ScriptedReportClient : public HttpClient {
public:
    ScriptedReportClient()
        : HttpClient(ApiEnvironment{}, HttpClientOptions{}) {}

    QCoro::Task<HttpResponse> send(HttpRequest request) override {
        static const QHash<QString, QByteArray> bodies{
            {"/report/inventory",
             R"({"data":[{"name":"Arabica Coffee 250 g","code":"6281000000017","quantity":42,
                 "effective_threshold":10,"unit":"pc"},
                {"name":"Green Tea 100 bags","code":"6281000000024","quantity":6,
                 "effective_threshold":10,"unit":"box"},
                {"name":"Basmati Rice","code":"6281000000031","quantity":0,"unit":"kg"},
                {"name":"Cotton T-Shirt","code":"6281000000048","quantity":19,"has_variants":true,
                 "variants":[{"name":"Small","quantity":12},{"name":"Medium","quantity":4},
                             {"name":"Large","quantity":3,"effective_threshold":2}]}],
               "summary":{"total_products":4,"in_stock":2,"low_stock":1,"out_of_stock":1}})"},
            {"/report/sales-performance",
             R"({"data":[{"name":"Arabica Coffee 250 g","total_qty":58,"transaction_count":31,
                 "total_revenue":1740.5},
                {"name":"Green Tea 100 bags","total_qty":40,"transaction_count":22,
                 "total_revenue":920},
                {"name":"Basmati Rice","total_qty":25,"transaction_count":18,"total_revenue":610.25},
                {"name":"Cotton T-Shirt","total_qty":12,"transaction_count":9,"total_revenue":300}],
               "summary":{"grand_total_revenue":3570.75,"grand_total_qty":135,
                          "grand_transaction_count":64}})"},
            {"/report/sold-goods",
             R"({"data":[{"id":1001,"product_id":3,"product_name":"Arabica Coffee 250 g",
                 "customer_name":"Ahmad Stores","quantity":2,"price":30,"date":"2025-03-14 10:20",
                 "order_number":"ORD-0042","order_id":42,"order_status":"pending"},
                {"id":1002,"product_id":5,"product_name":"Green Tea 100 bags","source":"online",
                 "quantity":1.5,"price":23,"date":"2025-03-13 16:05","order_number":"ORD-0041",
                 "order_id":41,"order_status":"completed"},
                {"id":1003,"product_id":7,"product_name":"Basmati Rice","quantity":4,
                 "price":24.4,"date":"2025-03-12 09:40","order_number":"ORD-0040","order_id":40}],
               "summary":{"total_items":3,"total_qty":7.5,"total_revenue":192.1}})"},
            {"/report/purchased-goods",
             R"({"data":[{"id":2001,"product_id":3,"product_name":"Arabica Coffee 250 g",
                 "supplier_name":"Gulf Trading","quantity":48,"unit_price":18.5,
                 "date":"2025-03-10","invoice_number":"PINV-0006","invoice_id":6,
                 "purchase_order_id":12,"invoice_status":"draft"},
                {"id":2002,"product_id":5,"product_name":"Green Tea 100 bags","quantity":"24",
                 "unit_price":"12.75","date":"2025-03-02","invoice_number":"PINV-0005",
                 "invoice_id":5,"purchase_order_id":11}],
               "summary":{"total_items":2,"total_qty":72,"total_value":1194}})"},
        };
        HttpResponse response;
        response.statusCode = 200;
        response.body = bodies.value(request.path, "{}");
        co_return response;
    }
};

// The four server reports over scripted answers, replacing the routes'
// screens of the signed-out feature.
struct ScriptedServerReports {
    std::shared_ptr<HttpClient> client = std::make_shared<ScriptedReportClient>();
    ServerReportRepository repository{[this] { return client; }};
    DayRange period{QDate(2025, 3, 1), QDate(2025, 3, 15)};
    Clock clock{[] { return QDateTime(QDate(2025, 3, 15), QTime(12, 0)); }};
    InventoryReportLoad inventory{repository};
    SalesPerformanceLoad performance{repository, ReportLoadPeriod(period)};
    SoldGoodsLoad sold{[this](std::optional<QDate> from, std::optional<QDate> to) {
                           return repository.getSoldGoods(from, to);
                       },
                       ReportLoadPeriod(period)};
    PurchasedGoodsLoad purchased{[this](std::optional<QDate> from, std::optional<QDate> to) {
                                     return repository.getPurchasedGoods(from, to);
                                 },
                                 ReportLoadPeriod(period)};
};

} // namespace

// Employees with salaries, last month's and today's attendance, and last
// month's run approved with one employee paid; returns the run's id and the
// paid employee's contact id.
QCoro::Task<std::pair<QString, QString>> seedHr(AppContext& context, HrFeature& hr) {
    struct Employee {
        const char* id;
        const char* name;
        const char* phone;
        double base, allowances, deductions;
        const char* frequency;
    };
    const Employee staff[] = {
        {"e-layla", "Layla Haddad", "0553217788", 4500, 750, 200, "monthly"},
        {"e-omar", "Omar Farouk", "0507654321", 3800, 500, 0, "weekly"},
        {"e-rana", "Rana Aziz", "0541239876", 5200, 900, 350, "monthly"},
        {"e-yusuf", "Yusuf Nasser", "0569871234", 3000, 300, 100, "biweekly"},
    };
    for (const Employee& e : staff) {
        auto row = ContactsCompanion::insert(e.id, QString::fromUtf8(e.name));
        row.phone = QString::fromLatin1(e.phone);
        row.isEmployee = true;
        row.synced = true;
        auto inserting = context.database().insert(context.database().contacts(), row);
        co_await std::move(inserting);
        auto salary = hr.salaries().create(QString::fromLatin1(e.id),
                                           {.baseSalary = e.base,
                                            .allowances = e.allowances,
                                            .deductions = e.deductions,
                                            .paymentFrequency = QString::fromLatin1(e.frequency)});
        co_await std::move(salary);
    }
    const QDate today = hr.clock().today();
    const QDate lastMonth = attendance_rules::stepMonth(today, -1);
    const AttendanceStatus pattern[] = {AttendanceStatus::present, AttendanceStatus::present,
                                        AttendanceStatus::late,    AttendanceStatus::present,
                                        AttendanceStatus::halfDay, AttendanceStatus::present,
                                        AttendanceStatus::absent,  AttendanceStatus::leave};
    int shift = 0;
    for (const Employee& e : staff) {
        for (int day = 1; day <= lastMonth.daysInMonth(); ++day) {
            const QDate date(lastMonth.year(), lastMonth.month(), day);
            if (date.dayOfWeek() == 5 || date.dayOfWeek() == 6)
                continue;
            auto recording =
                hr.attendance().record({.contactId = QString::fromLatin1(e.id),
                                        .day = date,
                                        .status = pattern[(day * 3 + shift) % std::size(pattern)]});
            co_await std::move(recording);
        }
        ++shift;
    }
    const AttendanceEntry todays[] = {
        {.contactId = "e-layla",
         .day = today,
         .status = AttendanceStatus::present,
         .checkIn = QStringLiteral("08:55"),
         .checkOut = QStringLiteral("17:10"),
         .hoursWorked = 8.25},
        {.contactId = "e-omar",
         .day = today,
         .status = AttendanceStatus::late,
         .checkIn = QStringLiteral("09:40")},
        {.contactId = "e-rana", .day = today, .status = AttendanceStatus::absent},
    };
    for (const AttendanceEntry& entry : todays) {
        auto recording = hr.attendance().record(entry);
        co_await std::move(recording);
    }
    auto generating = hr.payrolls().generate(lastMonth.month(), lastMonth.year());
    const QString run = co_await std::move(generating);
    auto approving = hr.payrolls().approve(run);
    co_await std::move(approving);
    auto reading = hr.payrolls().getItem(run, QStringLiteral("e-layla"));
    const std::optional<PayrollItem> item = co_await std::move(reading);
    auto paying = hr.payrolls().markItemPaid(item->id);
    co_await std::move(paying);
    co_return std::pair{run, QStringLiteral("e-layla")};
}

int main(int argc, char* argv[]) {
    cacheLocalTimeZone();
    QApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);
    loadAppFonts();

    const QList<Look> looks{{"en-light", "en", ThemeMode::light},
                            {"ar-dark", "ar", ThemeMode::dark},
                            {"en-live-dark", "en", ThemeMode::dark, true}};
    const QList<Size> sizes{{"wide", QSize(1100, 720)}, {"narrow", QSize(420, 760)}};
    for (const Look& look : looks) {
        QTemporaryDir data;
        {
            QSettings settings(data.filePath("settings.ini"), QSettings::IniFormat);
            settings.setValue("locale", look.language);
            settings.setValue("service_domain", "127.0.0.1:8443");
        }
        AppContextOptions options;
        options.settingsFile = data.filePath("settings.ini");
        options.databasePath = data.filePath("lumora_pos.db");
        options.secureStore = std::make_unique<MemorySecureStore>();
        AppContext context(std::move(options));
        const auto features = makeFeatures(context);
        settle(50);
        context.themeMode().setMode(look.switchedLive ? ThemeMode::light : look.mode);
        liveSwitch = look.switchedLive ? &context.themeMode() : nullptr;
        liveMode = look.mode;
        LumoraApp root(context);
        for (const Size& size : sizes) {
            root.resize(size.size);
            root.show();
            for (const char* screen : {"login", "language-picker", "onboarding", "register"}) {
                context.router().go(QStringLiteral("/") + QLatin1String(screen));
                settle(150);
                save(root,
                     QStringLiteral("%1/%2-%3-%4.png").arg(folder, screen, look.name, size.name));
            }
        }
        // Signed in while the profile could not be read: the first page that
        // needs no module, under the shell's band with its Retry.
        QCoro::waitFor(context.auth().setAuth("127.0.0.1:8443", "demo-token"));
        for (const Size& size : sizes) {
            root.resize(size.size);
            context.router().goHome();
            settle(150);
            save(root,
                 QStringLiteral("%1/shell-no-profile-%2-%3.png").arg(folder, look.name, size.name));
        }
        QCoro::waitFor(signIn(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            context.router().go("/dashboard");
            settle(150);
            save(root, QStringLiteral("%1/shell-%2-%3.png").arg(folder, look.name, size.name));
        }
        {
            // The settings screen, then the print settings, filled in, as a
            // page over it.
            auto& printing = featureOf<PrintingFeature>(features);
            printing.settings().saveTexts({.header = "Al Noor Market\nKing Fahd Road, Riyadh",
                                           .footer = "Thank you for shopping with us",
                                           .currencySymbol = "SAR",
                                           .taxRegNumber = "300123456700003"});
            printing.settings().setLogo(demoLogo());
            printing.settings().setPrinterType(PrinterType::usb);
            for (const Size& size : sizes) {
                root.resize(size.size);
                context.router().go("/settings");
                settle(150);
                save(root,
                     QStringLiteral("%1/settings-%2-%3.png").arg(folder, look.name, size.name));
                context.router().push("/settings/print");
                settle(150);
                save(root, QStringLiteral("%1/print-settings-%2-%3.png")
                               .arg(folder, look.name, size.name));
            }
        }
        {
            // The users and roles: two roles pulled (one the system's), one
            // added here, and three users.
            auto& users = featureOf<UsersFeature>(features).repository();
            if (users.state().users.isEmpty()) {
                QCoro::waitFor(seedRoles(context));
                QCoro::waitFor(users.reloadRoles());
                const QString manager = QCoro::waitFor(users.addRole(
                    "Store manager", {ModulePermission::dashboard, ModulePermission::order,
                                      ModulePermission::report}));
                const QList<UserRole> roles = users.state().roles;
                users.addUser("Sara Al-Harbi", "sara@alnoor.test", roles.first().id,
                              QString("0501234567"));
                users.addUser("Omar Khalid", "omar@alnoor.test", manager, std::nullopt);
                const QString fahd =
                    users.addUser("Fahd Nasser", "fahd@alnoor.test", roles.at(1).id, std::nullopt);
                users.toggleUserActive(fahd);
            }
            for (const Size& size : sizes) {
                root.resize(size.size);
                context.router().go("/users");
                settle(150);
                auto* screen = root.findChild<UsersScreen*>();
                for (const auto& [tab, name] : {std::pair{UsersScreen::Tab::users, "users"},
                                                std::pair{UsersScreen::Tab::roles, "roles"}}) {
                    screen->showTab(tab);
                    settle(150);
                    save(root, QStringLiteral("%1/users-%2-%3-%4.png")
                                   .arg(folder, QLatin1String(name), look.name, size.name));
                }
            }
        }
        QCoro::waitFor(seedSyncLog(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            // Pushed from the settings screen, as its row does: with its way back.
            context.router().go("/settings");
            context.router().push("/settings/sync-log");
            settle(150);
            auto* log = root.findChild<SyncLogScreen*>();
            for (const auto& [tab, name] : {std::pair{SyncLogScreen::Tab::recent, "recent"},
                                            std::pair{SyncLogScreen::Tab::failed, "failed"}}) {
                log->showTab(tab);
                settle(150);
                save(root, QStringLiteral("%1/sync-log-%2-%3-%4.png")
                               .arg(folder, QLatin1String(name), look.name, size.name));
            }
        }
        QCoro::waitFor(seedProducts(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            context.router().go("/products");
            settle(300);
            save(root, QStringLiteral("%1/products-%2-%3.png").arg(folder, look.name, size.name));
        }
        QCoro::waitFor(seedCatalogue(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size, 300);
            context.router().go("/categories");
            settle(300);
            // The first root opened, to show its children.
            if (auto* tree = root.findChild<CategoryListScreen*>())
                emit tree->pane()->partClicked(0, CatalogueRowDelegate::Part::expander);
            shoot("categories");
            context.router().push("/categories/add");
            shoot("category-form");
            context.router().go("/brands");
            shoot("brands");
            context.router().go("/units");
            shoot("units");
            if (auto* units = root.findChild<UnitListScreen*>()) {
                units->tabs()->setCurrentIndex(1);
                shoot("unit-conversions");
            }
        }
        const QString formProduct = QCoro::waitFor(seedFormProduct(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            for (const auto& [location, name] :
                 {std::pair{QStringLiteral("/products/add"), "product-form-add"},
                  std::pair{"/products/edit/" + formProduct, "product-form-edit"}}) {
                context.router().go("/products");
                context.router().push(location);
                settle(400);
                save(root, QStringLiteral("%1/%2-%3-%4.png")
                               .arg(folder, QLatin1String(name), look.name, size.name));
            }
            // The edited product's form scrolled to its end: choices and Save.
            if (auto* form = root.findChild<AddEditProductScreen*>()) {
                QScrollBar* bar = form->findChild<QScrollArea*>()->verticalScrollBar();
                bar->setValue(bar->maximum());
                settle(150);
                save(root, QStringLiteral("%1/product-form-edit-end-%2-%3.png")
                               .arg(folder, look.name, size.name));
            }
        }
        ProductsFeature& productsFeature = featureOf<ProductsFeature>(features);
        QCoro::waitFor(seedServiceItems(productsFeature.serviceItems()));
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size);
            context.router().go("/products/quick-entry");
            settle(200);
            if (auto* entry = root.findChild<QuickProductEntryScreen*>())
                fillEntryGrid(*entry);
            shoot("quick-entry");
            context.router().go("/products/quick-edit");
            settle(200);
            if (auto* edit = root.findChild<QuickProductEditScreen*>()) {
                edit->loadProducts();
                settle(400);
                EditGridModel& model = edit->model();
                if (model.rowCount() > 1) {
                    model.setData(model.index(0, model.columnOf("quantity")), "40", Qt::EditRole);
                    model.setData(model.index(1, model.columnOf("sellingPrice")), "9.75",
                                  Qt::EditRole);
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
        QCoro::waitFor(seedContacts(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            for (const auto& [location, name] :
                 {std::pair{"/contacts", "contacts"}, std::pair{"/contacts/add", "contact-form"},
                  std::pair{"/contacts/detail/c-ahmad", "contact-detail"}}) {
                context.router().go(QLatin1String(location));
                settle(400);
                save(root, QStringLiteral("%1/%2-%3-%4.png")
                               .arg(folder, QLatin1String(name), look.name, size.name));
            }
        }
        {
            // The export after an export; the import after a file with errors,
            // at its top and at its end.
            auto& contactsFeature = featureOf<ContactsFeature>(features);
            contactsFeature.exporter().setFolder(data.filePath("documents"));
            const QString importFile = writeContactImportFile(data.filePath("contacts.csv"));
            for (const Size& size : sizes) {
                root.resize(size.size);
                const auto shoot = [&](const QString& name) {
                    save(root,
                         QStringLiteral("%1/%2-%3-%4.png").arg(folder, name, look.name, size.name));
                };
                context.router().go("/contacts/export");
                settle(200);
                if (auto* exporter = root.findChild<ContactExportScreen*>()) {
                    exporter->startExport();
                    settle(400);
                }
                shoot("contact-export");
                context.router().go("/contacts/import");
                settle(200);
                auto* importer = root.findChild<ContactImportScreen*>();
                if (!importer)
                    continue;
                importer->importFile(importFile);
                settle(600);
                shoot("contact-import");
                if (auto* body = importer->findChild<QScrollArea*>("importScroll")) {
                    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
                    settle(150);
                    shoot("contact-import-errors");
                }
            }
        }
        QCoro::waitFor(seedAccounts(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size);
            // The chart with its assets and current assets opened.
            context.router().go("/accounts");
            settle(300);
            if (auto* chart = root.findChild<AccountListScreen*>()) {
                chart->chart().toggle(QStringLiteral("a-1"));
                settle(200);
                chart->chart().toggle(QStringLiteral("a-11"));
            }
            shoot("accounts");
            context.router().go("/accounts");
            context.router().push("/accounts/add");
            shoot("account-form");
            context.router().go("/accounts");
            context.router().push("/accounts/edit/a-112");
            shoot("account-form-edit");
            context.router().go("/accounts");
            context.router().push("/accounts/detail/a-111");
            shoot("account-detail");
            if (auto* open = root.findChild<LButton*>(QStringLiteral("viewTransactionsButton")))
                open->click();
            shoot("account-statement");
        }
        // The voucher list, a draft payment's page, a quick receipt and a
        // journal entry of two lines.
        QCoro::waitFor(seedVouchers(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size);
            context.router().go("/vouchers");
            shoot("vouchers");
            context.router().push("/vouchers/vs-1");
            shoot("voucher-detail");
            context.router().go("/vouchers");
            context.router().pushNamed("quick-receipt");
            if (auto* amount = root.findChild<QLineEdit*>(QStringLiteral("amountField")))
                amount->setText(QStringLiteral("250.00"));
            shoot("quick-receipt");
            // A payment the cash cannot cover, refused: its draft is kept.
            context.router().go("/vouchers");
            context.router().pushNamed("quick-payment");
            settle(200);
            if (auto* amount = root.findChild<QLineEdit*>(QStringLiteral("amountField")))
                amount->setText(QStringLiteral("999999"));
            if (auto* approve = root.findChild<QCheckBox*>(QStringLiteral("autoApproveSwitch")))
                approve->setChecked(true);
            if (auto* save = root.findChild<LButton*>(QStringLiteral("saveButton")))
                save->click();
            shoot("quick-payment-kept");
            context.router().go("/vouchers");
            context.router().pushNamed("journal-entry");
            settle(200);
            if (auto* form = root.findChild<JournalEntryFormScreen*>()) {
                form->draft().updateLine(0, {.accountId = QStringLiteral("a-51"),
                                             .accountName = QStringLiteral("Rent"),
                                             .accountCode = QStringLiteral("5100"),
                                             .debit = 1200});
                form->draft().updateLine(1, {.accountId = QStringLiteral("a-111"),
                                             .accountName = QStringLiteral("Main Cash"),
                                             .accountCode = QStringLiteral("1110"),
                                             .credit = 1200});
            }
            shoot("journal-entry");
        }
        QCoro::waitFor(seedOrders(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            for (const auto& [location, name] :
                 {std::pair{"/orders", "orders"},
                  std::pair{"/orders/3c9e7a10-aaaa-4000-8000-0000000d7e1a", "order-detail"},
                  std::pair{"/orders/9e1d3b53-dddd-4000-8000-0000005f8a2b/refund", "refund"}}) {
                context.router().go(QLatin1String(location));
                settle(400);
                // The refund with its first line ticked.
                if (auto* line = root.findChild<QCheckBox*>(QStringLiteral("refundLineCheck"))) {
                    line->click();
                    settle(100);
                }
                save(root, QStringLiteral("%1/%2-%3-%4.png")
                               .arg(folder, QLatin1String(name), look.name, size.name));
            }
        }
        const QString shownReturn = QCoro::waitFor(seedReturns(context));
        ReturnItemsNotifier& returnLines = featureOf<OrdersFeature>(features).returnItems();
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = [&](const QString& location, const QString& name) {
                context.router().go(location);
                settle(400);
                save(root,
                     QStringLiteral("%1/%2-%3-%4.png").arg(folder, name, look.name, size.name));
            };
            shoot("/returns/sales", "sales-returns");
            shoot("/returns/purchase", "purchase-returns");
            context.router().go("/returns/sales");
            context.router().push("/returns/sales/" + shownReturn);
            settle(400);
            save(root, QStringLiteral("%1/sales-return-detail-%2-%3.png")
                           .arg(folder, look.name, size.name));
            // The sales form as the order list's swipe opens it: a sale's
            // lines as far as they are left to return, its customer and
            // the refund method of its card payment.
            const QList<ReturnItemInput> lines{{.productId = "p-order-0",
                                                .productName = "Arabic coffee 250g",
                                                .quantity = 2,
                                                .unitPrice = 32.5,
                                                .tax = 9.75,
                                                .unitTax = 4.875,
                                                .most = 2},
                                               {.productId = "p-order-1",
                                                .productName = "Dates box (Ajwa) 1kg",
                                                .quantity = 1,
                                                .unitPrice = 85,
                                                .unitTax = 0,
                                                .most = 1}};
            returnLines.loadSale({.lines = lines,
                                  .customerId = QStringLiteral("c-shot"),
                                  .customerName = QStringLiteral("Layla Hassan"),
                                  .refundMethod = QStringLiteral("bank")});
            shoot("/returns/sales/create", "sales-return-form");
            context.router().go("/returns/purchase/create");
            settle(100);
            returnLines.addItem({.productId = "p-order-2",
                                 .productName = "Basmati rice 5kg",
                                 .quantity = 6,
                                 .unitPrice = 48});
            settle(300);
            save(root, QStringLiteral("%1/purchase-return-form-%2-%3.png")
                           .arg(folder, look.name, size.name));
            context.router().go("/dashboard");
            settle(50);
        }
        // The dashboard over a fortnight of sales, then the whole page at once.
        QCoro::waitFor(seedDashboard(context));
        featureOf<DashboardFeature>(features).figures().refresh();
        for (const Size& size : sizes) {
            context.router().go("/dashboard");
            for (const int height : {size.size.height(), size.size.width() < 600 ? 2300 : 1500}) {
                root.resize(size.size.width(), height);
                settle(600);
                save(root, QStringLiteral("%1/dashboard%2-%3-%4.png")
                               .arg(folder, height == size.size.height() ? "" : "-page", look.name,
                                    size.name));
            }
        }
        root.resize(sizes.first().size);
        // The point of sale at a counter screen's size and a phone's.
        QCoro::waitFor(seedPointOfSale(context));
        PosFeature& pos = featureOf<PosFeature>(features);
        QCoro::waitFor(fillCart(context, pos.cart()));
        const QList<Size> posSizes{{"wide", QSize(1280, 800)}, {"narrow", QSize(400, 800)}};
        for (const Size& size : posSizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size);
            context.router().go("/pos");
            shoot("pos");
            auto* screen = root.findChild<PosScreen*>();
            if (!screen)
                continue;
            if (!screen->isWide()) {
                screen->openCartSheet();
                shoot("pos-cart");
                if (auto* sheet = root.findChild<LBottomSheet*>("cartSheet"))
                    sheet->dismiss();
            }
            LBottomSheet* checkout = pos.openCheckout(screen);
            shoot("checkout");
            checkout->dismiss();
            settle(50);
        }
        // Purchasing: the hub, the order list, a draft's detail, an approved
        // order's invoice, and the form with two lines and the item sheet
        // open on a product sold by the box.
        QCoro::waitFor(seedPurchaseOrders(context));
        QCoro::waitFor(seedSupplierDues(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size);
            context.router().go("/purchase");
            shoot("purchase-hub");
            context.router().go("/purchase-orders");
            shoot("purchase-orders");
            context.router().push("/purchase-orders/po-shot-1");
            shoot("purchase-order-detail");
            context.router().pop();
            context.router().push("/purchase-orders/po-shot-2");
            shoot("purchase-order-detail-approved");
            context.router().pop();
            // The approved order's invoice: its preview and journal entry.
            context.router().push("/purchase-orders/po-shot-2/invoice");
            settle(200);
            shoot("purchase-invoice");
            context.router().pop();
            // The invoices, the dues and one supplier's account, the payments,
            // and a payment being entered for a supplier who is owed.
            context.router().go("/purchase-invoices");
            shoot("purchase-invoices");
            context.router().go("/supplier-dues");
            shoot("supplier-dues");
            context.router().push("/supplier-dues/c-ahmad", QStringLiteral("Ahmad Trading Co."));
            settle(200);
            shoot("supplier-due-detail");
            context.router().go("/supplier-payments");
            shoot("supplier-payments");
            context.router().push("/supplier-payment");
            settle(200);
            if (auto* payment = root.findChild<SupplierPaymentScreen*>()) {
                payment->draft().setSupplier(QStringLiteral("c-ahmad"),
                                             QStringLiteral("Ahmad Trading Co."));
                payment->draft().setNarration(QStringLiteral("Third instalment"));
                if (auto* amount = payment->findChild<LTextField*>(QStringLiteral("amountField")))
                    amount->setText(QStringLiteral("1250"));
                payment->draft().setAmountText(QStringLiteral("1250"));
                settle(200);
                shoot("supplier-payment");
            }
            context.router().go("/purchase-orders");
            context.router().push("/purchase-orders/new");
            settle(200);
            auto* form = root.findChild<PurchaseOrderFormScreen*>();
            if (!form)
                continue;
            form->setSupplier(QStringLiteral("c-ahmad"), QStringLiteral("Ahmad Trading Co."));
            const std::optional<Product> found = QCoro::waitFor(context.database().selectSingle(
                Product::table(), {.where = QStringLiteral("name = 'Hand soap'")}));
            if (!found)
                continue;
            const Product& soap = *found;
            PurchaseOrderItemInput boxes{.productId = soap.id,
                                         .quantity = 10,
                                         .unitPrice = 54,
                                         .tax = 81,
                                         .discount = 5,
                                         .unitName = QStringLiteral("Box of 12")};
            form->addLine(boxes, soap.name);
            form->addLine({.productId = soap.id, .quantity = 24, .unitPrice = 4.5}, soap.name);
            shoot("purchase-order-form");
            form->addItem(soap);
            settle(300);
            // Bought by the box: the price follows the unit.
            if (auto* sheet = root.findChild<PoItemSheet*>();
                sheet && sheet->unitBox()->count() > 1) {
                sheet->unitBox()->setCurrentIndex(1);
                emit sheet->unitBox()->activated(1);
            }
            shoot("purchase-order-sheet");
            if (auto* sheet = root.findChild<LBottomSheet*>("poItemBottomSheet"))
                sheet->dismiss();
            settle(50);
        }
        QCoro::waitFor(seedProductDetail(context));
        for (const Size& size : sizes) {
            root.resize(size.size);
            context.router().go("/products");
            context.router().push("/products/detail/p-detail");
            settle(400);
            save(root,
                 QStringLiteral("%1/product-detail-%2-%3.png").arg(folder, look.name, size.name));
            if (auto* tabs = root.findChild<QTabWidget*>("activityTabs")) {
                tabs->setCurrentIndex(2);
                // The activity at the bottom of a narrow window.
                if (auto* body = root.findChild<QScrollArea*>("detailBody"))
                    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
                settle(300);
                save(root, QStringLiteral("%1/product-detail-stock-%2-%3.png")
                               .arg(folder, look.name, size.name));
            }
        }
        // The stock list with a variant card open, its adjustment sheet, and the
        // opening inventory with one count typed.
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size);
            context.router().go("/stock");
            settle(400);
            auto* stock = root.findChild<StockListScreen*>();
            if (!stock)
                continue;
            int plain = -1;
            for (int row = 0; row < stock->model().rowCount(); ++row)
                if (!stock->model().productAt(row).hasVariants) {
                    plain = row;
                    break;
                }
            for (int row = 0; row < stock->model().rowCount(); ++row)
                if (stock->model().productAt(row).hasVariants) {
                    if (!stock->model().index(row).data(StockListModel::ExpandedRole).toBool())
                        stock->activate(row);
                    break;
                }
            shoot("stock");
            if (plain >= 0) {
                stock->activate(plain);
                shoot("stock-adjustment");
                if (auto* sheet = root.findChild<LBottomSheet*>("stockAdjustmentBottomSheet"))
                    sheet->dismiss();
                settle(50);
            }
            context.router().go("/opening-inventory");
            settle(400);
            if (auto* opening = root.findChild<OpeningInventoryScreen*>();
                opening && opening->model().rowCount() > 0) {
                const OpeningField field = opening->model().fieldsAt(0).front();
                opening->model().report(opening->model().productAt(0).id, field.variantId,
                                        field.stored + 24);
            }
            shoot("opening-inventory");
        }
        // The stock takes: the list, a count under way and a completed one's report.
        const SeededStockTakes takes =
            QCoro::waitFor(seedStockTakes(featureOf<StockTakeFeature>(features).stockTakes()));
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size);
            context.router().go("/stock-take");
            shoot("stock-take-list");
            context.router().push("/stock-take/new");
            shoot("stock-take-new");
            // Each over the list, as the creation and the list open them.
            context.router().go("/stock-take");
            context.router().push("/stock-take/" + takes.counting + "/count");
            shoot("stock-take-count");
            context.router().go("/stock-take");
            context.router().push("/stock-take/" + takes.completed + "/report");
            shoot("stock-take-report");
        }
        // Human resources: the hub, attendance (the day and the month), the
        // salaries, the payroll runs, a run's page and a payslip.
        HrFeature& hr = featureOf<HrFeature>(features);
        const auto [hrRun, hrPaid] = QCoro::waitFor(seedHr(context, hr));
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size);
            context.router().go("/hr");
            shoot("hr");
            hr.attendanceState().setMonthly(false);
            hr.attendanceState().setDay(hr.clock().today());
            context.router().go("/hr/attendance");
            shoot("hr-attendance");
            hr.attendanceState().setMonthly(true);
            hr.attendanceState().setDay(attendance_rules::stepMonth(hr.clock().today(), -1));
            shoot("hr-attendance-monthly");
            hr.attendanceState().setMonthly(false);
            hr.attendanceState().setDay(hr.clock().today());
            context.router().go("/hr/salaries");
            shoot("hr-salaries");
            context.router().go("/hr/payroll");
            shoot("hr-payroll");
            context.router().go("/hr/payroll/" + hrRun);
            shoot("hr-payroll-detail");
            context.router().go("/hr/payslip/" + hrRun + "/" + hrPaid);
            shoot("hr-payslip");
        }
        // The currencies (with a converted amount and a rate history), the
        // fixed assets (and one asset's figures), the taxes and the partners.
        FinanceFeature& finance = featureOf<FinanceFeature>(features);
        seedFinance(finance);
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size);
            context.router().go("/currency");
            shoot("currency");
            if (auto* currencies = root.findChild<CurrencyScreen*>()) {
                currencies->tabs()->setCurrentIndex(1);
                currencies->amountField()->setText("250");
                finance.currencyState().setAmount(250);
                shoot("currency-converter");
                currencies->tabs()->setCurrentIndex(2);
                shoot("currency-history");
            }
            context.router().go("/fixed-assets");
            shoot("fixed-assets");
            if (auto* assets = root.findChild<FixedAssetsScreen*>();
                assets && !assets->assets().isEmpty()) {
                LBottomSheet* detail = assets->openDetail(assets->assets().first());
                shoot("fixed-asset-detail");
                detail->dismiss();
                settle(50);
            }
            context.router().go("/tax");
            shoot("tax");
            context.router().go("/partners");
            shoot("partners");
        }
        // The reports: the hub and each report over the seeded chart, vouchers
        // and orders, the trial balance also over a period.
        QCoro::waitFor(seedReceivables(context));
        ReportsFeature& reports = featureOf<ReportsFeature>(features);
        for (const Size& size : sizes) {
            root.resize(size.size);
            const auto shoot = shooter(root, folder, look, size);
            context.router().go("/reports");
            shoot("reports");
            for (const char* report :
                 {"trial-balance", "profit-loss", "balance-sheet", "aging", "daily-sales"}) {
                context.router().push(QStringLiteral("/reports/") + QLatin1String(report));
                settle(300);
                shoot(QStringLiteral("report-") + QLatin1String(report));
                context.router().pop();
            }
            const QDate today = QDate::currentDate();
            reports.trialBalancePeriod().setRange({today.addDays(-30), today});
            context.router().push("/reports/trial-balance");
            settle(300);
            shoot("report-trial-balance-period");
            context.router().pop();
            reports.trialBalancePeriod().clear();
        }
        // The product import with its result and errors, and a finished export.
        productsFeature.csvExport().setDocumentsFolder(data.filePath(QStringLiteral("documents")));
        const QString importSample = writeImportSample(data.filePath("products-to-import.csv"));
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
                for (int wait = 0; wait < 200 && screen->isImporting(); ++wait)
                    settle(25);
            }
            settle(300);
            save(root,
                 QStringLiteral("%1/product-import-%2-%3.png").arg(folder, look.name, size.name));
            context.router().go("/products/export");
            settle(200);
            if (auto* screen = root.findChild<ProductExportScreen*>()) {
                screen->startExport();
                for (int wait = 0; wait < 200 && screen->isExporting(); ++wait)
                    settle(25);
            }
            settle(300);
            save(root,
                 QStringLiteral("%1/product-export-%2-%3.png").arg(folder, look.name, size.name));
        }
        {
            ScriptedServerReports reports;
            registerServerReports(context.router(),
                                  {reports.repository, reports.inventory, reports.performance,
                                   reports.sold, reports.purchased, context.database(),
                                   context.router(), reports.clock});
            for (const Size& size : sizes) {
                root.resize(size.size);
                for (const auto& [location, name] :
                     {std::pair{"/reports/inventory", "inventory-report"},
                      std::pair{"/reports/sales-performance", "sales-performance"},
                      std::pair{"/reports/sold-goods", "sold-goods"},
                      std::pair{"/reports/purchased-goods", "purchased-goods"}}) {
                    context.router().go(QLatin1String(location));
                    settle(400);
                    save(root, QStringLiteral("%1/%2-%3-%4.png")
                                   .arg(folder, QLatin1String(name), look.name, size.name));
                }
            }
            context.router().go("/dashboard");
            settle(100);
            // The feature's own screens again for the next look.
            registerServerReports(context.router(),
                                  featureOf<ReportsFeature>(features).serverReports().services());
        }
        liveSwitch = nullptr;
    }
    for (const Look& look : looks) {
        saveStorageError(look, sizes, folder);
        liveSwitch = nullptr;
    }
    return 0;
}
