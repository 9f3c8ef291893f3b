/*
 * Keeps one constant table of wording per language and hands out references to them, so callers
 * read fields without copying the set. Each table is built on the first call that asks for it and
 * then lives until the program ends.
 */
#include "features/onboarding/ui/onboarding_texts.h"

#include "core/l10n/language_texts.h"

const OnboardingTexts& OnboardingTexts::english() {
    // Designated initializers must follow the field order of the struct; a field left out here
    // still compiles and shows as an empty text.
    static const OnboardingTexts texts{
        .chooseLanguage = "Choose Language / اختر اللغة",
        .arabicName = "العربية",
        .arabicNameTranslated = "Arabic",
        .englishName = "English",
        .englishNameTranslated = "إنجليزي",
        .skip = "Skip",
        .next = "Next",
        .getStarted = "Get Started",
        .title1 = "Easy POS",
        .body1 = "Manage your sales with ease — scan, sell, done.",
        .title2 = "Full Accounting",
        .body2 = "Double-entry bookkeeping, reports, and vouchers.",
        .title3 = "Works Offline",
        .body3 = "All features work without internet. Syncs when connected.",
        .title4 = "Phone or Tablet",
        .body4 = "Optimized for every screen size.",
    };
    return texts;
}

const OnboardingTexts& OnboardingTexts::arabic() {
    // The first five texts repeat those in english(), so the picker reads the same under either
    // table; change both together.
    static const OnboardingTexts texts{
        .chooseLanguage = "Choose Language / اختر اللغة",
        .arabicName = "العربية",
        .arabicNameTranslated = "Arabic",
        .englishName = "English",
        .englishNameTranslated = "إنجليزي",
        .skip = "تخطي",
        .next = "التالي",
        .getStarted = "ابدأ الآن",
        .title1 = "نقطة بيع سهلة",
        .body1 = "أدر مبيعاتك بسهولة — امسح، بع، انتهى.",
        .title2 = "محاسبة متكاملة",
        .body2 = "قيد مزدوج، تقارير مالية، وسندات قبض وصرف.",
        .title3 = "يعمل بدون إنترنت",
        .body3 = "جميع الميزات تعمل بدون اتصال. يتزامن عند الاتصال.",
        .title4 = "هاتف أو تابلت",
        .body4 = "مُحسّن لجميع أحجام الشاشات.",
    };
    return texts;
}

const OnboardingTexts& OnboardingTexts::current() {
    // A reference taken earlier keeps pointing at its own language's table, so ask again after the
    // language changes.
    return textsInForce<OnboardingTexts>();
}
