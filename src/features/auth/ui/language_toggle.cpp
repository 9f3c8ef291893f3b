/*
 * Styles the button and labels it from the texts of the current language, whose otherLanguage
 * entry names the opposite one: setArabic(true) reads the Arabic set and shows "EN".
 */
#include "features/auth/ui/language_toggle.h"

#include "features/auth/ui/auth_texts.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

LanguageToggle::LanguageToggle(QWidget* parent)
    : QPushButton(parent) {
    setObjectName("languageToggle");
    setCursor(Qt::PointingHandCursor);
    look::setComponent(this, look::Component::toggle);
    look::setIcon(this, QStringLiteral("globe"), look::Tone::primary, 18);
    // Gives a label until the owner reports the real choice.
    setArabic(false);
}

void LanguageToggle::setArabic(bool isArabic) {
    setText(AuthTexts::forLanguage(isArabic ? QStringLiteral("ar") : QStringLiteral("en"))
                .otherLanguage);
}
