#include "core/l10n/common_texts.h"

#include "core/l10n/language_texts.h"

const CommonTexts& CommonTexts::english() {
    static const CommonTexts texts{
        .enterValidNumber = "Enter a valid number",
        .fieldRequired = "This field is required",
        .figureOutOfRange = "%1: out of range",
        .figureNegative = "%1: cannot be negative",
        .figureNotAboveZero = "%1: must be above zero",
        .retry = "Retry",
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
    };
    return texts;
}

const CommonTexts& CommonTexts::current() {
    return textsInForce<CommonTexts>();
}
