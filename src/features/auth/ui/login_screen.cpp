/*
 * Shows the sign-in form and runs a sign-in through the auth repository. The widgets are built
 * without texts; retranslate() fills them in and runs again whenever language, palette or locale
 * changes. The loading flag and error message live in the shared LoginFormState, not in the
 * screen: handleLogin() writes them and showFormState() draws them on each change. A successful
 * sign-in starts the initial sync and then goes home.
 */
#include "features/auth/ui/login_screen.h"

#include "core/theme/locale_notifier.h"
#include "core/utils/bound_task.h"
#include "features/auth/data/auth_repository.h"
#include "features/auth/providers/login_form_state.h"
#include "features/auth/ui/auth_texts.h"
#include "features/auth/ui/language_toggle.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/app_logo.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The sign-in, with the form's loading state cleared when it answers even if
// the screen has closed meanwhile.
QCoro::Task<LoginResult> signIn(AuthRepository& repository, LoginFormState& form, QString email,
                                QString password, QString domain) {
    // The form and repository are held by reference across the wait, so both must outlive the
    // sign-in, not just the screen. The loading flag is cleared only because login() reports
    // failures as results; an exception would skip that line.
    auto login = repository.login(std::move(email), std::move(password), std::move(domain));
    const LoginResult result = co_await login;
    form.setLoading(false);
    co_return result;
}

} // namespace

// The order matters: retranslate() uses widgets from all three build steps and the toggle, so it
// comes after them. The final showFormState() picks up a message or a running sign-in left from an
// earlier visit.
LoginScreen::LoginScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services)) {
    setObjectName("page");
    // A plain QWidget subclass does not paint a style sheet background without this.
    setAttribute(Qt::WA_StyledBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    // Lets the canvas fill the viewport, so the stretches above and below can centre the form
    // vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* canvas = new QWidget(scroll);
    auto* centring = new QVBoxLayout(canvas);
    centring->setContentsMargins(24, 56, 24, 24);
    m_content = new QWidget(canvas);
    m_content->setMaximumWidth(420);
    centring->addStretch();
    // Equal stretches either side centre the form, which takes the width up
    // to its maximum.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_content, 100);
    row->addStretch(1);
    centring->addLayout(row);
    centring->addStretch();
    scroll->setWidget(canvas);

    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    buildHeader(column);
    buildFields(column);
    buildActions(column);
    // A child of the screen and not of the scrolled canvas, so it stays in its corner while the
    // form scrolls.
    m_toggle = new LanguageToggle(this);
    connectActions();
    retranslate();
    showFormState();
}

void LoginScreen::buildHeader(QVBoxLayout* column) {
    auto* logo = new AppLogo(80, m_content);
    logo->setObjectName("loginLogo");
    column->addWidget(logo, 0, Qt::AlignHCenter);
    m_title = new QLabel(m_content);
    look::setTextRole(m_title, TextRole::display);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_subtitle = new QLabel(m_content);
    look::setTone(m_subtitle, look::Tone::muted);
    m_subtitle->setAlignment(Qt::AlignCenter);
    column->addWidget(m_subtitle);
    column->addSpacing(8);
}

void LoginScreen::buildFields(QVBoxLayout* column) {
    m_domain = new LTextField(QString(), m_content);
    m_domain->setObjectName("domainField");
    m_domain->setPrefixIcon("server");
    // A host name reads left to right in either language.
    m_domain->lineEdit()->setLayoutDirection(Qt::LeftToRight);
    m_domain->lineEdit()->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    // The service domain completes a store's name alone: the suffix shows
    // only while the sign-in would add it.
    const auto showSuffix = [this](const QString& text) {
        const QString typed = text.trimmed().toLower();
        m_domain->setSuffixText(AuthRepository::normalizeDomain(typed, m_services.serviceDomain) ==
                                        typed
                                    ? QString()
                                    : QStringLiteral(".") + m_services.serviceDomain);
    };
    // textChanged fires only on an edit, so the untouched field needs this first call.
    showSuffix(QString());
    connect(m_domain->lineEdit(), &QLineEdit::textChanged, m_domain, showSuffix);
    // The language is looked up when the check runs, so the message matches the toggle's latest
    // choice.
    m_domain->setValidator([this](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return AuthTexts::forLanguage(chosenArabic() ? "ar" : "en").tenantDomainRequired;
        return std::nullopt;
    });
    column->addWidget(m_domain);

    m_email = new LTextField(QString(), m_content);
    m_email->setObjectName("emailField");
    m_email->setPrefixIcon("person");
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setValidator([](const QString& text) -> std::optional<QString> {
        if (text.trimmed().isEmpty())
            return AuthTexts::current().emailOrUsername;
        return std::nullopt;
    });
    column->addWidget(m_email);

    m_password = new LTextField(QString(), m_content);
    m_password->setObjectName("passwordField");
    m_password->setPrefixIcon("lock");
    m_password->setObscureText(true);
    // The icon is left empty because retranslate() chooses it from the obscured state.
    m_eye = m_password->addTrailingAction(QIcon());
    m_eye->setObjectName("togglePassword");
    // The password is not trimmed, here or when it is sent: spaces count towards its length.
    m_password->setValidator([](const QString& text) -> std::optional<QString> {
        const AuthTexts& texts = AuthTexts::current();
        if (text.isEmpty())
            return texts.password;
        if (text.size() < minimumPasswordLength)
            return texts.loginPasswordTooShort;
        return std::nullopt;
    });
    column->addWidget(m_password);
    connect(m_eye, &QAction::triggered, this, [this] {
        m_password->setObscureText(!m_password->obscureText());
        // Only the eye icon has changed, but retranslate() is where it gets set.
        retranslate();
    });
}

void LoginScreen::buildActions(QVBoxLayout* column) {
    auto* forgotRow = new QHBoxLayout;
    forgotRow->addStretch();
    m_forgot = new LButton(QString(), LButtonVariant::text, m_content);
    m_forgot->setObjectName("forgotPassword");
    forgotRow->addWidget(m_forgot);
    column->addLayout(forgotRow);

    m_errorBox = new QFrame(m_content);
    m_errorBox->setObjectName("errorBox");
    auto* errorRow = new QHBoxLayout(m_errorBox);
    errorRow->setContentsMargins(12, 10, 12, 10);
    auto* errorIcon = new QLabel(m_errorBox);
    errorIcon->setObjectName("errorIcon");
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    m_errorText = new QLabel(m_errorBox);
    m_errorText->setObjectName("loginError");
    // The message may be the server's own; plain text keeps a QLabel from rendering any markup in
    // it.
    m_errorText->setTextFormat(Qt::PlainText);
    m_errorText->setWordWrap(true);
    errorRow->addWidget(m_errorText, 1);
    column->addWidget(m_errorBox);

    m_signIn = new LButton(QString(), LButtonVariant::primary, m_content);
    m_signIn->setObjectName("signInButton");
    m_signIn->setFullWidth(true);
    m_signIn->setFixedHeight(52);
    column->addWidget(m_signIn);

    auto* accountRow = new QHBoxLayout;
    accountRow->setSpacing(0);
    accountRow->addStretch();
    m_noAccount = new QLabel(m_content);
    look::setTone(m_noAccount, look::Tone::muted);
    accountRow->addWidget(m_noAccount);
    m_createAccount = new LButton(QString(), LButtonVariant::text, m_content);
    m_createAccount->setObjectName("createAccountLink");
    accountRow->addWidget(m_createAccount);
    accountRow->addStretch();
    column->addLayout(accountRow);
}

// The form and the locale notifier outlive this screen's signals' receiver: using this as context
// drops the connections when the screen is destroyed.
void LoginScreen::connectActions() {
    connect(m_signIn, &QPushButton::clicked, this, [this] { handleLogin(); });
    // Enter in the password field signs in, except while a sign-in runs.
    connect(m_password, &LTextField::submitted, this, [this] {
        if (!m_services.form.isLoading())
            handleLogin();
    });
    connect(m_createAccount, &QPushButton::clicked, this,
            [this] { m_services.router.goNamed(QStringLiteral("register")); });
    connect(m_toggle, &QPushButton::clicked, this, &LoginScreen::toggleLocale);
    connect(&m_services.form, &LoginFormState::changed, this, &LoginScreen::showFormState);
    connect(&m_services.locale, &LocaleNotifier::changed, this, &LoginScreen::retranslate);
}

bool LoginScreen::chosenArabic() const {
    return m_services.locale.state() == QStringLiteral("ar");
}

// Two languages can meet here. The domain field and the toggle follow the locale notifier's choice
// at once, while the other texts follow the language in force and catch up through the
// LanguageChange event. The icons are drawn in the current colours, so a palette change needs this
// too.
void LoginScreen::retranslate() {
    const AuthTexts& texts = AuthTexts::current();
    const AuthTexts& chosen = AuthTexts::forLanguage(chosenArabic() ? "ar" : "en");
    const ShellColors& colors = ShellColors::current();
    m_title->setText(texts.welcomeBack);
    m_subtitle->setText(texts.login);
    m_domain->setLabel(chosen.tenantDomain);
    m_domain->setHint(chosen.tenantDomainHint);
    m_email->setLabel(texts.emailOrUsername);
    m_password->setLabel(texts.password);
    m_eye->setIcon(appIcon(m_password->obscureText() ? "eye-off" : "eye", colors.textSecondary));
    m_forgot->setLabel(texts.forgotPassword);
    m_signIn->setLabel(texts.signIn);
    m_noAccount->setText(texts.dontHaveAccount);
    m_createAccount->setLabel(texts.createAccount);
    m_errorBox->findChild<QLabel*>("errorIcon")
        ->setPixmap(appIconPixmap("error", colors.error, 20, false, devicePixelRatioF()));
    m_toggle->setArabic(chosenArabic());
    // A new label can change the toggle's width and its side, so it is placed again.
    placeToggle();
}

// The box is hidden when there is no message, so its empty text is not seen.
void LoginScreen::showFormState() {
    const LoginFormState& form = m_services.form;
    m_signIn->setLoading(form.isLoading());
    m_errorText->setText(form.error().value_or(QString()));
    m_errorBox->setVisible(form.error().has_value());
}

void LoginScreen::placeToggle() {
    m_toggle->adjustSize();
    // At the top right, or the top left while Arabic is chosen.
    const int x = chosenArabic() ? 12 : width() - m_toggle->width() - 12;
    m_toggle->move(x, 12);
    m_toggle->raise();
}

void LoginScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // From 600 pixels on, the side margins grow to 80. That still leaves 600 - 160 = 440 for a
    // form of at most 420. Below that, 24 on each side saves room: a width of 400 leaves 352.
    const int margin = width() >= 600 ? 80 : 24;
    if (auto* centring = m_content->parentWidget()->layout())
        centring->setContentsMargins(margin, 56, margin, 24);
    // The right-hand position depends on the screen's width.
    placeToggle();
}

void LoginScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LoginScreen::toggleLocale() {
    // A locale state other than "ar" counts as not Arabic, so the first press then chooses Arabic.
    m_services.locale.setLocale(chosenArabic() ? QStringLiteral("en") : QStringLiteral("ar"));
}

// validate() stands before && so that it runs for each field even after one has failed. With an
// empty domain and an empty password, both fields are checked and not just the first.
bool LoginScreen::validate() {
    bool valid = true;
    for (LTextField* field : {m_domain, m_email, m_password})
        valid = field->validate() && valid;
    return valid;
}

// Clears the last message, marks the form as loading and starts the sign-in. Invalid input returns
// first, leaving the earlier message in place.
void LoginScreen::handleLogin() {
    if (!validate())
        return;
    LoginFormState& form = m_services.form;
    form.setError(std::nullopt);
    // Set before signIn() is called: that clears the flag when it ends, and a sign-in that ended
    // at once would otherwise leave the form loading.
    form.setLoading(true);
    // The domain and email are trimmed here because login() expects them so. The result handler
    // uses the screen and is therefore bound to it, while the loading flag is cleared inside
    // signIn() and does not depend on the handler.
    bindTask(this,
             signIn(m_services.repository, form, m_email->text().trimmed(), m_password->text(),
                    m_domain->text().trimmed()),
             [this](const LoginResult& result) {
                 if (result.isSuccess) {
                     m_services.startInitialSync();
                     m_services.router.goHome();
                     return;
                 }
                 // Stored in the form state, whose changed signal makes showFormState() display
                 // it.
                 if (result.errorMessage)
                     m_services.form.setError(result.errorMessage);
             });
}
