/*
 * Holds the wording of the users and roles screen as two constant tables, one English and one
 * Arabic, and maps a module to its label and icon name. A table is built inside its function on
 * the first call and lives until the program ends, so references to its texts stay valid. The
 * label lookup counts on the order of the struct's fields, while the icon lookup names each module
 * in a switch. A new module therefore needs a field in the right place, a text in both tables and
 * a case in the switch.
 */
#include "features/users/ui/users_texts.h"

#include "core/l10n/language_texts.h"

// The initialisers must follow the order of the struct's fields, or the table does not compile. A
// field left out does compile and shows as an empty text, so a new field needs its line here and
// in the Arabic table. The static is initialised once, even when several threads make the first
// call.
const UsersTexts& UsersTexts::english() {
    static const UsersTexts texts{
        .title = "Users",
        .usersTab = "Users",
        .rolesTab = "Roles",
        .add = "Add",
        .noUsers = "No users found",
        .noRoles = "No roles found",
        .disabled = "Disabled",
        .system = "System",
        .edit = "Edit",
        .disable = "Disable",
        .enable = "Enable",
        .deleteTitle = "Delete",
        .deleteUserQuestion = "Are you sure you want to delete this user?",
        .deleteRoleQuestion = "Delete this role?",
        .roleCounts = "%1 - %2",
        .userCount = EnglishCount{.one = "%1 user", .other = "%1 users"},
        .permissionCount = EnglishCount{.one = "%1 permission", .other = "%1 permissions"},
        .editUser = "Edit User",
        .addUser = "Add New User",
        .fullName = "Full Name",
        .email = "Email",
        .phone = "Phone",
        .role = "Role",
        .password = "Password",
        .save = "Save",
        .required = "This field is required",
        .invalidEmail = "Invalid email",
        .shortPassword = "At least 6 characters",
        .editRole = "Edit Role",
        .addRole = "Add New Role",
        .roleName = "Role Name",
        .permissions = "Permissions",
        .systemRoleNote = "System role permissions cannot be modified",
        .selectAll = "Select All",
        .clearAll = "Clear All",
        .selectOnePermission = "Select at least one permission",
        .dashboard = "Dashboard",
        .pos = "POS",
        .order = "Orders",
        .salesDashboard = "Sales Dashboard",
        .coupon = "Coupons",
        .product = "Products",
        .category = "Categories",
        .brand = "Brands",
        .unit = "Units",
        .stock = "Stock",
        .stockTake = "Stock Take",
        .productAdjustment = "Adjustment",
        .purchase = "Purchase",
        .returns = "Returns",
        .customer = "Customers",
        .supplier = "Suppliers",
        .contact = "Contacts",
        .account = "Accounts",
        .voucher = "Vouchers",
        .report = "Reports",
        .currency = "Currency",
        .asset = "Fixed Assets",
        .partner = "Partners",
        .hr = "HR",
        .employee = "Employees",
        .employeeRole = "Employee Roles",
        .onlineStore = "Online Store",
        .setting = "Settings",
        .language = "Language",
        .counter = "Counters",
    };
    return texts;
}

// Arabic counts need six forms where English has two. The forms for one and two say the number in
// words and carry no %1, while the other four keep the placeholder for the digits. Zero takes the
// same noun form as few. For users, many differs from other by its ending; for permissions the two
// are alike. The placeholders of roleCounts keep the English order: users first, then permissions.
const UsersTexts& UsersTexts::arabic() {
    static const UsersTexts texts{
        .title = "المستخدمين",
        .usersTab = "المستخدمون",
        .rolesTab = "الأدوار",
        .add = "إضافة",
        .noUsers = "لا يوجد مستخدمون",
        .noRoles = "لا توجد أدوار",
        .disabled = "معطل",
        .system = "نظام",
        .edit = "تعديل",
        .disable = "تعطيل",
        .enable = "تفعيل",
        .deleteTitle = "حذف",
        .deleteUserQuestion = "هل أنت متأكد من حذف هذا المستخدم؟",
        .deleteRoleQuestion = "هل أنت متأكد من حذف هذا الدور؟",
        .roleCounts = "%1 - %2",
        .userCount = ArabicCount{.zero = "%1 مستخدمين",
                                 .one = "مستخدم واحد",
                                 .two = "مستخدمان",
                                 .few = "%1 مستخدمين",
                                 .many = "%1 مستخدمًا",
                                 .other = "%1 مستخدم"},
        .permissionCount = ArabicCount{.zero = "%1 صلاحيات",
                                       .one = "صلاحية واحدة",
                                       .two = "صلاحيتان",
                                       .few = "%1 صلاحيات",
                                       .many = "%1 صلاحية",
                                       .other = "%1 صلاحية"},
        .editUser = "تعديل مستخدم",
        .addUser = "إضافة مستخدم جديد",
        .fullName = "الاسم الكامل",
        .email = "البريد الإلكتروني",
        .phone = "الهاتف",
        .role = "الدور",
        .password = "كلمة المرور",
        .save = "حفظ",
        .required = "هذا الحقل مطلوب",
        .invalidEmail = "بريد إلكتروني غير صالح",
        .shortPassword = "6 أحرف على الأقل",
        .editRole = "تعديل الدور",
        .addRole = "إضافة دور جديد",
        .roleName = "اسم الدور",
        .permissions = "الصلاحيات",
        .systemRoleNote = "لا يمكن تعديل صلاحيات دور النظام",
        .selectAll = "تحديد الكل",
        .clearAll = "إلغاء الكل",
        .selectOnePermission = "اختر صلاحية واحدة على الأقل",
        .dashboard = "لوحة القيادة",
        .pos = "نقطة البيع",
        .order = "الطلبات",
        .salesDashboard = "لوحة المبيعات",
        .coupon = "الكوبونات",
        .product = "المنتجات",
        .category = "التصنيفات",
        .brand = "العلامات التجارية",
        .unit = "الوحدات",
        .stock = "المخزون",
        .stockTake = "الجرد",
        .productAdjustment = "تعديل المنتجات",
        .purchase = "المشتريات",
        .returns = "المرتجعات",
        .customer = "العملاء",
        .supplier = "الموردون",
        .contact = "جهات الاتصال",
        .account = "الحسابات",
        .voucher = "القيود",
        .report = "التقارير",
        .currency = "العملات",
        .asset = "الأصول الثابتة",
        .partner = "الشركاء",
        .hr = "الموارد البشرية",
        .employee = "الموظفون",
        .employeeRole = "أدوار الموظفين",
        .onlineStore = "المتجر الإلكتروني",
        .setting = "الإعدادات",
        .language = "اللغة",
        .counter = "العدادات",
    };
    return texts;
}

// Nothing is cached here: the language is asked for at each call. Code that draws its texts again
// after a change of language should call this again rather than hold on to an earlier reference.
const UsersTexts& UsersTexts::current() {
    return textsInForce<UsersTexts>();
}

// The module's number is used as a distance in fields from `dashboard`: 0 gives dashboard, 1 gives
// pos and 5 gives product. The enumerators must therefore run in the same order as the fields,
// without gaps. Another text put between the module fields would shift the labels after it by one.
const QString& UsersTexts::permissionLabel(ModulePermission module) const {
    // The labels stand in declaration order from `dashboard` on.
    const QString* first = &dashboard;
    return first[int(module)];
}

// Icon names are not unique: customer and hr share one, and setting shares its icon with the
// fallback at the end. A name cannot be turned back into its module. The switch has no default, so
// a compiler that checks enum switches can point out a module without a case.
QString permissionIcon(ModulePermission module) {
    switch (module) {
    case ModulePermission::dashboard:
        return QStringLiteral("dashboard");
    case ModulePermission::pos:
        return QStringLiteral("pos");
    case ModulePermission::order:
        return QStringLiteral("long-receipt");
    case ModulePermission::salesDashboard:
        return QStringLiteral("arrow-up");
    case ModulePermission::coupon:
        return QStringLiteral("tag");
    case ModulePermission::product:
        return QStringLiteral("inventory");
    case ModulePermission::category:
        return QStringLiteral("category");
    case ModulePermission::brand:
        return QStringLiteral("watermark");
    case ModulePermission::unit:
        return QStringLiteral("ruler");
    case ModulePermission::stock:
        return QStringLiteral("warehouse");
    case ModulePermission::stockTake:
        return QStringLiteral("checklist");
    case ModulePermission::productAdjustment:
        return QStringLiteral("tools");
    case ModulePermission::purchase:
        return QStringLiteral("cart");
    case ModulePermission::returns:
        return QStringLiteral("assignment-return");
    case ModulePermission::customer:
        return QStringLiteral("people");
    case ModulePermission::supplier:
        return QStringLiteral("truck");
    case ModulePermission::contact:
        return QStringLiteral("contacts");
    case ModulePermission::account:
        return QStringLiteral("bank");
    case ModulePermission::voucher:
        return QStringLiteral("document");
    case ModulePermission::report:
        return QStringLiteral("report");
    case ModulePermission::currency:
        return QStringLiteral("currency");
    case ModulePermission::asset:
        return QStringLiteral("building");
    case ModulePermission::partner:
        return QStringLiteral("handshake");
    case ModulePermission::hr:
        return QStringLiteral("people");
    case ModulePermission::employee:
        return QStringLiteral("badge");
    case ModulePermission::employeeRole:
        return QStringLiteral("person");
    case ModulePermission::onlineStore:
        return QStringLiteral("store");
    case ModulePermission::setting:
        return QStringLiteral("gear");
    case ModulePermission::language:
        return QStringLiteral("language");
    case ModulePermission::counter:
        return QStringLiteral("numbers");
    }
    // Reached by a value that matches none of the cases, such as a number cast to the enum. It
    // still gets an icon name, and the function never runs off its end without a return value.
    return QStringLiteral("gear");
}
