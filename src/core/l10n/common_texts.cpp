#include "core/l10n/common_texts.h"

#include "core/l10n/language_texts.h"

const CommonTexts& CommonTexts::english() {
    static const CommonTexts texts{
        .enterValidNumber = "Enter a valid number",
        .fieldRequired = "This field is required",
        .retry = "Retry",
    };
    return texts;
}

const CommonTexts& CommonTexts::arabic() {
    static const CommonTexts texts{
        .enterValidNumber = QString::fromUtf8("أدخل رقماً صالحاً"),
        .fieldRequired = QString::fromUtf8("هذا الحقل مطلوب"),
        .retry = QString::fromUtf8("إعادة المحاولة"),
    };
    return texts;
}

const CommonTexts& CommonTexts::current() {
    return textsInForce<CommonTexts>();
}
