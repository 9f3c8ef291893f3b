/*
 * Supplies the short texts that forms share, as one complete set per language. english() and
 * arabic() each build their set on the first call and keep it, and current() picks between them by
 * the default QLocale.
 */
#include "core/l10n/common_texts.h"

#include "core/l10n/language_texts.h"

// Joins the parts instead of using arg(), so a "%1" inside the detail stays as it is. With the
// English set, "disk full" becomes "Error: disk full".
QString CommonTexts::errorLine(const QString& detail) const {
    return error + QStringLiteral(": ") + detail;
}

const CommonTexts& CommonTexts::english() {
    // Static, so the returned reference stays valid after the call.
    static const CommonTexts texts{
        .enterValidNumber = "Enter a valid number",
        .fieldRequired = "This field is required",
        .figureOutOfRange = "%1: out of range",
        .figureNegative = "%1: cannot be negative",
        .figureNotAboveZero = "%1: must be above zero",
        .retry = "Retry",
        .save = "Save",
        .error = "Error",
        .beingSynced = "This record is being synced; try again in a moment.",
        .notAddressable = "The server's id of this record cannot be sent",
    };
    return texts;
}

const CommonTexts& CommonTexts::arabic() {
    static const CommonTexts texts{
        .enterValidNumber = QString::fromUtf8("أدخل رقماً صالحاً"),
        .fieldRequired = QString::fromUtf8("هذا الحقل مطلوب"),
        .figureOutOfRange = QString::fromUtf8("%1: خارج النطاق المسموح"),
        .figureNegative = QString::fromUtf8("%1: لا يمكن أن يكون سالباً"),
        .figureNotAboveZero = QString::fromUtf8("%1: يجب أن يكون أكبر من صفر"),
        .retry = QString::fromUtf8("إعادة المحاولة"),
        .save = QString::fromUtf8("حفظ"),
        .error = QString::fromUtf8("خطأ"),
        .beingSynced = QString::fromUtf8("جارٍ مزامنة هذا السجل؛ حاول بعد لحظات"),
        .notAddressable = QString::fromUtf8("لا يمكن إرسال معرّف هذا السجل على الخادم"),
    };
    return texts;
}

// The language is looked up on each call, so a reference kept from earlier does not follow a later
// change.
const CommonTexts& CommonTexts::current() {
    return textsInForce<CommonTexts>();
}
