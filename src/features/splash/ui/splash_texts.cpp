/*
 * Keeps one shared instance per language, built on first use; both hold the same two names, so the
 * splash reads alike in either language.
 */
#include "features/splash/ui/splash_texts.h"

#include "core/l10n/language_texts.h"

const SplashTexts& SplashTexts::english() {
    static const SplashTexts texts{
        .name = "Lumora",
        .arabicName = "لومورا",
    };
    return texts;
}

const SplashTexts& SplashTexts::arabic() {
    static const SplashTexts texts{
        .name = "Lumora",
        .arabicName = "لومورا",
    };
    return texts;
}

const SplashTexts& SplashTexts::current() {
    return textsInForce<SplashTexts>();
}
