#pragma once

#include <QWidget>

class LocaleNotifier;
class Router;

// The first start's choice between Arabic and English; the choice is in
// force at once and onboarding follows.
class LanguagePickerScreen : public QWidget {
    Q_OBJECT
public:
    LanguagePickerScreen(LocaleNotifier& locale, Router& router, QWidget* parent = nullptr);

private:
    void choose(const QString& languageCode);

    LocaleNotifier& m_locale;
    Router& m_router;
};
