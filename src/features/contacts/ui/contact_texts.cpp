/*
 * Holds the texts of the contact screens as two constant tables, one English and one Arabic, and
 * picks one by the language of the default locale. Each table is built on its first use and then
 * shared, so callers receive a reference that lasts until the program's statics are destroyed. The
 * choice is made anew at each call of current(), while a label already copied into a widget stays
 * in the language it was built with.
 */
#include "features/contacts/ui/contact_texts.h"

#include <QLocale>

const ContactTexts& ContactTexts::english() {
    // A function-local static is initialised once, even if the first calls come from several
    // threads. Designated initialisers have to name the members in the order ContactTexts declares
    // them, so a new text goes to the matching place in both tables.
    static const ContactTexts texts{
        .contacts = QStringLiteral("Contacts"),
        .all = QStringLiteral("All"),
        .customers = QStringLiteral("Customers"),
        .suppliers = QStringLiteral("Suppliers"),
        .employees = QStringLiteral("Employees"),
        .customer = QStringLiteral("Customer"),
        .supplier = QStringLiteral("Supplier"),
        .employee = QStringLiteral("Employee"),
        .addContact = QStringLiteral("Add Contact"),
        .editContact = QStringLiteral("Edit Contact"),
        .noContactsFound = QStringLiteral("No contacts found"),
        .deleteTitle = QStringLiteral("Delete"),
        .deleteQuestion = QStringLiteral("Are you sure you want to delete this contact?"),
        .contactDeleted = QStringLiteral("Contact deleted"),
        .beingSynced = QStringLiteral("This contact is being synced; try again in a moment."),
        .error = QStringLiteral("Error"),
        .contactName = QStringLiteral("Contact Name"),
        .phone = QStringLiteral("Phone"),
        .email = QStringLiteral("Email"),
        .address = QStringLiteral("Address"),
        .taxNumber = QStringLiteral("Tax Number"),
        .contactType = QStringLiteral("Contact Type"),
        .openingBalance = QStringLiteral("Opening Balance"),
        .save = QStringLiteral("Save"),
        .fieldRequired = QStringLiteral("This field is required"),
        .enterValidNumber = QStringLiteral("Enter a valid number"),
        .contactSaved = QStringLiteral("Contact saved successfully"),
    };
    return texts;
}

const ContactTexts& ContactTexts::arabic() {
    // Nothing is taken over from english(), so a text added there needs its Arabic counterpart
    // here. The literals are in Arabic script, so the compiler has to read this source as UTF-8.
    static const ContactTexts texts{
        .contacts = QStringLiteral("جهات الاتصال"),
        .all = QStringLiteral("الكل"),
        .customers = QStringLiteral("العملاء"),
        .suppliers = QStringLiteral("الموردون"),
        .employees = QStringLiteral("الموظفون"),
        .customer = QStringLiteral("عميل"),
        .supplier = QStringLiteral("مورد"),
        .employee = QStringLiteral("موظف"),
        .addContact = QStringLiteral("إضافة جهة اتصال"),
        .editContact = QStringLiteral("تعديل جهة اتصال"),
        .noContactsFound = QStringLiteral("لا توجد جهات اتصال"),
        .deleteTitle = QStringLiteral("حذف"),
        .deleteQuestion = QStringLiteral("هل أنت متأكد من حذف جهة الاتصال هذه؟"),
        .contactDeleted = QStringLiteral("تم حذف جهة الاتصال"),
        .beingSynced = QStringLiteral("جارٍ مزامنة جهة الاتصال؛ حاول بعد لحظات"),
        .error = QStringLiteral("خطأ"),
        .contactName = QStringLiteral("اسم جهة الاتصال"),
        .phone = QStringLiteral("الهاتف"),
        .email = QStringLiteral("البريد الإلكتروني"),
        .address = QStringLiteral("العنوان"),
        .taxNumber = QStringLiteral("الرقم الضريبي"),
        .contactType = QStringLiteral("نوع جهة الاتصال"),
        .openingBalance = QStringLiteral("الرصيد الافتتاحي"),
        .save = QStringLiteral("حفظ"),
        .fieldRequired = QStringLiteral("هذا الحقل مطلوب"),
        .enterValidNumber = QStringLiteral("أدخل رقماً صالحاً"),
        .contactSaved = QStringLiteral("تم حفظ جهة الاتصال بنجاح"),
    };
    return texts;
}

const ContactTexts& ContactTexts::current() {
    // A default-constructed QLocale is the one given to QLocale::setDefault(), or the system's
    // when none was set. The territory plays no part: ar_EG and ar_SA both give the Arabic table,
    // and fr_FR gives the English one.
    return QLocale().language() == QLocale::Arabic ? arabic() : english();
}
