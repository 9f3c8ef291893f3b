/*
 * Each language's texts are built once, on first use, and live until exit, so references to them
 * can be kept.
 */
#include "features/more/ui/more_texts.h"

#include "core/l10n/language_texts.h"

const MoreTexts& MoreTexts::english() {
    static const MoreTexts texts{
        .allModules = "All Modules",
    };
    return texts;
}

const MoreTexts& MoreTexts::arabic() {
    static const MoreTexts texts{
        .allModules = "جميع الأقسام",
    };
    return texts;
}

const MoreTexts& MoreTexts::current() {
    return textsInForce<MoreTexts>();
}
