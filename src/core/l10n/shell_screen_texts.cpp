/*
 * Supplies the texts of the application's frame, such as module names, sync status, the logout and
 * exit prompts and the messages for unknown pages. Each language has one complete set, built on
 * first use and then shared by reference. forLanguage() picks a set by a language code and
 * current() by the default QLocale; both leave the choice to the shared templates, so these texts
 * change language by the same rule as the other text structs.
 */
#include "core/l10n/shell_screen_texts.h"

#include "core/l10n/language_texts.h"

// Some texts hold a "%1" that the caller must fill: the count in pendingSyncCount, and the place
// that was asked for in noScreenFor and noRoutesFor. pendingSyncCount sets its number after a
// colon and so needs no plural forms, while failedSyncCount builds a sentence around it and has
// two.
const ShellScreenTexts& ShellScreenTexts::english() {
    static const ShellScreenTexts texts{
        .appName = "lumora",
        .home = "Home",
        .orders = "Orders",
        .accounts = "Accounts",
        .products = "Products",
        .contacts = "Contacts",
        .vouchers = "Vouchers",
        .purchase = "Purchase",
        .reports = "Reports",
        .stockTake = "Stock Take",
        .hrPayroll = "HR & Payroll",
        .fixedAssets = "Fixed Assets",
        .partners = "Partners",
        .currency = "Currency",
        .tax = "Tax",
        .users = "Users",
        .serviceItems = "Service Items",
        .settings = "Settings",
        .categories = "Categories",
        .brands = "Brands",
        .units = "Units",
        .salesReturns = "Sales Returns",
        .purchaseReturns = "Purchase Returns",
        .stockManagement = "Stock Management",
        .more = "more",
        .pointOfSale = "Point of Sale",
        .logout = "Logout",
        .logoutConfirm = "Are you sure you want to logout?",
        .pendingSyncCount = "Pending Sync: %1",
        .syncComplete = "Sync Complete",
        .failedSyncCount = EnglishCount{.one = "%1 change failed permanently",
                                        .other = "%1 changes failed permanently"},
        .lastSyncIncomplete = "Last sync incomplete",
        .pressAgainToExit = "Press again to exit",
        .profileUnreadable = "Your profile could not be read, so no module is open.",
        .back = "Back",
        .cancel = "Cancel",
        .confirm = "Confirm",
        .search = "Search",
        .dateRange = "Date Range",
        .startDate = "Start Date",
        .endDate = "End Date",
        .pageNotFound = "Page Not Found",
        .noScreenFor = "No screen for %1",
        .noRoutesFor = "no routes for location: %1",
        .preparingSearch = "Preparing search for this data file…",
    };
    return texts;
}

// The placeholders must match those of the English set, since callers fill them without knowing
// the language. failedSyncCount needs six forms here: 1 and 2 are written as words without a
// number, 5 takes the few form, 11 the many form and 100 the other form.
const ShellScreenTexts& ShellScreenTexts::arabic() {
    static const ShellScreenTexts texts{
        .appName = "lumora",
        .home = "الرئيسية",
        .orders = "الطلبات",
        .accounts = "الحسابات",
        .products = "المنتجات",
        .contacts = "جهات الاتصال",
        .vouchers = "القيود",
        .purchase = "المشتريات",
        .reports = "التقارير",
        .stockTake = "الجرد",
        .hrPayroll = "الموارد البشرية",
        .fixedAssets = "الأصول الثابتة",
        .partners = "الشركاء",
        .currency = "العملات",
        .tax = "الضرائب",
        .users = "المستخدمين",
        .serviceItems = "عناصر الخدمة",
        .settings = "الإعدادات",
        .categories = "التصنيفات",
        .brands = "العلامات التجارية",
        .units = "الوحدات",
        .salesReturns = "مرتجعات المبيعات",
        .purchaseReturns = "مرتجعات المشتريات",
        .stockManagement = "إدارة المخزون",
        .more = "المزيد",
        .pointOfSale = "نقطة البيع",
        .logout = "تسجيل الخروج",
        .logoutConfirm = "هل أنت متأكد من تسجيل الخروج؟",
        .pendingSyncCount = "بانتظار المزامنة: %1",
        .syncComplete = "تمت المزامنة",
        .failedSyncCount = ArabicCount{.zero = "لا تغييرات فاشلة",
                                       .one = "فشل تغيير واحد نهائياً",
                                       .two = "فشل تغييران نهائياً",
                                       .few = "فشلت %1 تغييرات نهائياً",
                                       .many = "فشل %1 تغييرًا نهائياً",
                                       .other = "فشل %1 تغيير نهائياً"},
        .lastSyncIncomplete = "المزامنة الأخيرة غير مكتملة",
        .pressAgainToExit = "اضغط مرة أخرى للخروج",
        .profileUnreadable = "تعذرت قراءة ملفك الشخصي، لذلك لا توجد وحدة متاحة.",
        .back = "رجوع",
        .cancel = "إلغاء",
        .confirm = "تأكيد",
        .search = "بحث",
        .dateRange = "نطاق التاريخ",
        .startDate = "تاريخ البداية",
        .endDate = "تاريخ النهاية",
        .pageNotFound = "الصفحة غير موجودة",
        .noScreenFor = "لا توجد شاشة لـ %1",
        .noRoutesFor = "لا يوجد مسار للموقع: %1",
        .preparingSearch = "جارٍ تجهيز البحث في ملف البيانات…",
    };
    return texts;
}

// The code must be exactly "en" to give English. A longer one such as "en_US" is not equal to it
// and gives Arabic, as does an empty code.
const ShellScreenTexts& ShellScreenTexts::forLanguage(const QString& languageCode) {
    return textsForLanguage<ShellScreenTexts>(languageCode);
}

// Here the language part of the locale decides, so en_GB gives English. The result is not
// remembered, and a caller asks again after the default locale changes.
const ShellScreenTexts& ShellScreenTexts::current() {
    return textsInForce<ShellScreenTexts>();
}
