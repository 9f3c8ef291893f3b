#pragma once

#include <QLocale>
#include <QString>

// The language choice every text struct (XTexts with english() and arabic())
// shares: English for "en", Arabic for every other language; the language in
// force is the default QLocale's, which the root view sets.

template <class Texts> const Texts& textsForLanguage(const QString& languageCode) {
    return languageCode == QLatin1String("en") ? Texts::english() : Texts::arabic();
}

template <class Texts> const Texts& textsInForce() {
    return QLocale().language() == QLocale::English ? Texts::english() : Texts::arabic();
}
