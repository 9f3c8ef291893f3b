#pragma once

#include <QCoroTask>
#include <QWidget>

class AppContext;
class LButton;
class LTextField;
class LanguageToggle;
class QFrame;
class QLabel;

// Signs the installation in to a business: tenant domain, email or user
// name and password; on success the sync starts and the dashboard opens.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumPasswordLength = 6;

    explicit LoginScreen(AppContext& context, QWidget* parent = nullptr);

    // The Sign In action; runs until the sign-in answers.
    QCoro::Task<void> handleLogin();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void showFormState();
    void placeToggle();
    void toggleLocale();
    bool validate();
    bool chosenArabic() const;

    AppContext& m_context;
    QWidget* m_content;
    QLabel* m_title;
    QLabel* m_subtitle;
    LTextField* m_domain;
    LTextField* m_email;
    LTextField* m_password;
    QAction* m_eye;
    LButton* m_forgot;
    QFrame* m_errorBox;
    QLabel* m_errorText;
    LButton* m_signIn;
    QLabel* m_noAccount;
    LButton* m_createAccount;
    LanguageToggle* m_toggle;
};
