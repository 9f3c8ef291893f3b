#pragma once

#include <QWidget>

class AppContext;

// The first start's choice between Arabic and English; the choice is in
// force at once and onboarding follows.
class LanguagePickerScreen : public QWidget {
    Q_OBJECT
public:
    explicit LanguagePickerScreen(AppContext& context, QWidget* parent = nullptr);

private:
    void choose(const QString& languageCode);

    AppContext& m_context;
};
