#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>

class LButton;
class LTextField;
class LanguageToggle;
class QCheckBox;
class QFrame;
class QLabel;
struct RegisterResult;
class LocaleNotifier;
class QStackedWidget;
class QVBoxLayout;
class RegisterRepository;
class Router;
class StepIndicator;

// The two-step registration of a new business: its name and subdomain (with
// a live availability check), then the owner's account and the terms.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultCheckDelay{600};
    static constexpr int minimumPasswordLength = 8;

    // What the screen uses.
    struct Services {
        RegisterRepository& repository;
        LocaleNotifier& locale;
        Router& router;
        // The parent domain the new business's subdomain goes under.
        QString serviceDomain;
    };

    explicit RegisterScreen(Services services,
                            std::chrono::milliseconds checkDelay = defaultCheckDelay,
                            QWidget* parent = nullptr);

    int currentStep() const { return m_currentStep; }
    std::optional<bool> subdomainAvailable() const { return m_subdomainAvailable; }
    bool isCheckingSubdomain() const { return m_checkingSubdomain; }
    bool showsSubdomainSection() const { return m_showSubdomainField; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }

    // Lower case, every run of other characters than a-z and 0-9 becomes one
    // hyphen, no hyphen at either end.
    static QString slugFor(const QString& businessName);
    static bool isValidSubdomain(const QString& subdomain);

    void handleContinue();
    void handleBack();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildBusinessStep();
    QWidget* buildAccountStep();
    // The password and its confirmation, each with its eye.
    void addPasswordFields(QVBoxLayout* column, QWidget* content);
    // Shown on the account step when the server refused the subdomain.
    QFrame* buildSubdomainSection(QWidget* parent);
    void retranslate();
    void goToStep(int step);
    void onCompanyNameChanged(const QString& name);
    void onSubdomainChanged(const QString& text);
    void onSectionSubdomainEdited(const QString& text);
    void setSubdomainText(const QString& text);
    void checkSubdomain(const QString& subdomain);
    void handleRegister();
    void showRegisterResult(const RegisterResult& result);
    void refreshSubdomainStatus();
    void refreshBanner();
    void setLoading(bool loading);
    std::optional<QString> validateSubdomain(const QString& text) const;
    void toggleLocale();
    bool chosenArabic() const;

    Services m_services;
    int m_currentStep = 0;
    std::optional<bool> m_subdomainAvailable;
    bool m_checkingSubdomain = false;
    bool m_showSubdomainField = false;
    bool m_agreedToTerms = false;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    QString m_pendingCheck;
    QTimer* m_subdomainDebounce;

    LanguageToggle* m_toggle;
    StepIndicator* m_steps;
    QStackedWidget* m_pages;
    // Step 1
    QLabel* m_businessTitle;
    QLabel* m_businessSubtitle;
    LTextField* m_companyName;
    LTextField* m_subdomain;
    QFrame* m_businessBanner;
    LButton* m_continue;
    LButton* m_loginLink;
    // Step 2
    QLabel* m_accountTitle;
    QLabel* m_accountSubtitle;
    LTextField* m_name;
    LTextField* m_email;
    LTextField* m_password;
    LTextField* m_confirmPassword;
    QAction* m_passwordEye;
    QAction* m_confirmEye;
    QFrame* m_subdomainSection;
    QLabel* m_sectionWarning;
    LTextField* m_sectionSubdomain;
    QCheckBox* m_terms;
    QFrame* m_accountBanner;
    LButton* m_back;
    LButton* m_createAccount;
};
