#include "features/auth/ui/language_toggle.h"

#include "features/auth/ui/auth_texts.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"

LanguageToggle::LanguageToggle(QWidget* parent)
    : QPushButton(parent) {
    setObjectName("languageToggle");
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(18, 18));
    setArabic(false);
}

void LanguageToggle::setArabic(bool isArabic) {
    const ShellColors& colors = ShellColors::current();
    setText(AuthTexts::forLanguage(isArabic ? QStringLiteral("ar") : QStringLiteral("en"))
                .otherLanguage);
    setIcon(appIcon("globe", colors.primary));
    setStyleSheet(QStringLiteral("QPushButton#languageToggle { background: %1; color: %2; "
                                 "border: 1px solid %3; border-radius: 12px; padding: 5px 12px; "
                                 "font-weight: 700; }")
                      .arg(colors.surface.name(), colors.primary.name(), colors.border.name()));
}
