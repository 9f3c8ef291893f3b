#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class AuthRepository;
class LButton;
class LocaleNotifier;
class LoginFormState;
class Router;
class LTextField;
class LanguageToggle;
class QFrame;
class QLabel;
class QVBoxLayout;

// Signs the installation in to a business: tenant domain, email or user
// name and password; on success the sync starts and the first page the role
// may see opens.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumPasswordLength = 6;

    // What the screen uses.
    struct Services {
        AuthRepository& repository;
        LoginFormState& form;
        LocaleNotifier& locale;
        Router& router;
        // The parent domain of tenants typed as a bare name.
        QString serviceDomain;
        // After a successful sign-in, before the first page opens.
        std::function<void()> startInitialSync;
    };

    explicit LoginScreen(Services services, QWidget* parent = nullptr);

    // The Sign In action; the answer arrives later.
    void handleLogin();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildHeader(QVBoxLayout* column);
    void buildFields(QVBoxLayout* column);
    void buildActions(QVBoxLayout* column);
    void connectActions();
    void retranslate();
    void showFormState();
    void placeToggle();
    void toggleLocale();
    bool validate();
    bool chosenArabic() const;

    Services m_services;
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
