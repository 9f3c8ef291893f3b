/*
 * Runs the registration of a business as two stacked pages, the first for its name and subdomain,
 * the second for the owner's account and consent to the terms. Each change of the subdomain clears
 * the last availability verdict and, if the text qualifies, asks the repository after a delay.
 * That verdict is one optional flag, which drives the icons, errors and validators of both
 * subdomain fields. The two fields mirror each other, and the one on the first page is what gets
 * checked and submitted. A refusal that seems to concern the subdomain opens the second field on
 * the account page; success leads to the login page.
 */
#include "features/auth/ui/register_screen.h"

#include "core/theme/locale_notifier.h"
#include "core/utils/bound_task.h"
#include "features/auth/data/register_repository.h"
#include "features/auth/ui/auth_texts.h"
#include "features/auth/ui/language_toggle.h"
#include "features/auth/ui/step_indicator.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_text_field.h"
#include "shared/widgets/message_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The first and last class each take one character, so two is the shortest match: "a" fails, "a1"
// and "my-shop" pass, "-shop" and "My-shop" fail.
const QRegularExpression subdomainPattern(QStringLiteral("^[a-z0-9][a-z0-9\\-]*[a-z0-9]$"));
const QRegularExpression
    emailPattern(QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));

QLabel* label(QWidget* parent, TextRole role, look::Tone tone = look::Tone::normal) {
    auto* text = new QLabel(parent);
    look::setText(text, role, tone);
    text->setWordWrap(true);
    return text;
}

// The name goes to the text label, and refreshBanner finds the label by it. The box itself is
// called errorBox in both banners, so that name can't tell them apart. It stays hidden until
// refreshBanner shows it.
QFrame* banner(QWidget* parent, const char* name) {
    auto* box = new QFrame(parent);
    box->setObjectName("errorBox");
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(box);
    icon->setObjectName("bannerIcon");
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(box);
    text->setObjectName(name);
    // The text can be a message from the server, so markup in it is shown literally and not
    // rendered.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    box->hide();
    return box;
}

// A scrolling page whose content is at most 420 wide, centred at the top.
QWidget* pageAround(QWidget* content, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* canvas = new QWidget(scroll);
    auto* layout = new QVBoxLayout(canvas);
    layout->setContentsMargins(24, 28, 24, 28);
    // In a viewport 1000 wide the margins leave 952, of which the content takes 420 and the
    // stretches share the rest; in one 360 wide it takes nearly all of the 312 left.
    content->setMaximumWidth(420);
    // The build functions return the content without a parent; from here the canvas owns it.
    content->setParent(canvas);
    // Equal stretches either side centre the content, which takes the width
    // up to its maximum.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(content, 100);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch();
    scroll->setWidget(canvas);
    return scroll;
}

// Starts the field obscured and lets the returned action flip that. The icon is empty for now,
// because retranslate picks it from the obscured state and the current colours.
QAction* addEye(LTextField* field) {
    field->setObscureText(true);
    QAction* eye = field->addTrailingAction(QIcon());
    QObject::connect(eye, &QAction::triggered, field,
                     [field] { field->setObscureText(!field->obscureText()); });
    return eye;
}

} // namespace

// Services holds references, and the screen keeps them for its whole life, so the repository, the
// locale notifier and the router must outlive it.
RegisterScreen::RegisterScreen(Services services, std::chrono::milliseconds checkDelay,
                               QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_subdomainDebounce(new QTimer(this)) {
    setObjectName("page");
    setAttribute(Qt::WA_StyledBackground);
    // Named, so that a test can tell whether a check is on its way.
    m_subdomainDebounce->setObjectName(QStringLiteral("subdomainCheckDelay"));
    // One pause in typing leads to one request: with a delay of 600 ms, going from "sho" to "shop"
    // within that time asks once, for "shop".
    m_subdomainDebounce->setSingleShot(true);
    m_subdomainDebounce->setInterval(checkDelay);
    // m_pendingCheck is read when the timer fires, so it holds the text that last started the
    // delay.
    connect(m_subdomainDebounce, &QTimer::timeout, this,
            [this] { checkSubdomain(m_pendingCheck); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QWidget(this);
    header->setObjectName("registerHeader");
    header->setAttribute(Qt::WA_StyledBackground);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 12);
    m_toggle = new LanguageToggle(header);
    // The toggle stays at the right-hand edge in both reading directions.
    headerLayout->addWidget(m_toggle, 0, Qt::AlignRight | Qt::AlignAbsolute);
    m_steps = new StepIndicator(header);
    m_steps->setObjectName("stepIndicator");
    headerLayout->addWidget(m_steps);
    layout->addWidget(header);
    m_pages = new QStackedWidget(this);
    // The order of these two calls gives the indexes that goToStep relies on: the business page is
    // 0, the account page 1.
    m_pages->addWidget(pageAround(buildBusinessStep(), m_pages));
    m_pages->addWidget(pageAround(buildAccountStep(), m_pages));
    layout->addWidget(m_pages, 1);

    connect(m_toggle, &QPushButton::clicked, this, &RegisterScreen::toggleLocale);
    connect(&m_services.locale, &LocaleNotifier::changed, this, &RegisterScreen::retranslate);
    // This has to wait until both pages are built, since it writes to widgets of each. It also
    // gives them their first texts, as they were created with empty labels.
    retranslate();
}

QWidget* RegisterScreen::buildBusinessStep() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_businessTitle = label(content, TextRole::display);
    column->addWidget(m_businessTitle);
    m_businessSubtitle = label(content, TextRole::body, look::Tone::muted);
    column->addWidget(m_businessSubtitle);
    m_companyName = new LTextField(QString(), content);
    m_companyName->setObjectName("companyNameField");
    m_companyName->setPrefixIcon("store");
    m_companyName->setValidator(LTextField::required);
    connect(m_companyName, &LTextField::edited, this, &RegisterScreen::onCompanyNameChanged);
    column->addWidget(m_companyName);
    m_subdomain = new LTextField(QString(), content);
    m_subdomain->setObjectName("subdomainField");
    m_subdomain->setPrefixIcon("link");
    m_subdomain->lineEdit()->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    // Going through the member function makes a known "taken" verdict count as well as the
    // spelling.
    m_subdomain->setValidator([this](const QString& text) { return validateSubdomain(text); });
    // The twin field is created later, in buildSubdomainSection; the lambda runs on an edit and
    // finds it set by then. The copy comes first, so both fields agree when the status is
    // refreshed.
    connect(m_subdomain, &LTextField::edited, this, [this](const QString& text) {
        m_sectionSubdomain->setText(text);
        onSubdomainChanged(text);
    });
    column->addWidget(m_subdomain);
    m_businessBanner = banner(content, "businessError");
    column->addWidget(m_businessBanner);
    m_continue = new LButton(QString(), LButtonVariant::primary, content);
    m_continue->setObjectName("continueButton");
    m_continue->setFullWidth(true);
    connect(m_continue, &QPushButton::clicked, this, &RegisterScreen::handleContinue);
    column->addWidget(m_continue);
    m_loginLink = new LButton(QString(), LButtonVariant::text, content);
    m_loginLink->setObjectName("loginLink");
    connect(m_loginLink, &QPushButton::clicked, this,
            [this] { m_services.router.goNamed(QStringLiteral("login")); });
    column->addWidget(m_loginLink, 0, Qt::AlignHCenter);
    return content;
}

QWidget* RegisterScreen::buildAccountStep() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_accountTitle = label(content, TextRole::display);
    column->addWidget(m_accountTitle);
    m_accountSubtitle = label(content, TextRole::body, look::Tone::muted);
    column->addWidget(m_accountSubtitle);
    m_name = new LTextField(QString(), content);
    m_name->setObjectName("fullNameField");
    m_name->setPrefixIcon("person");
    m_name->setValidator(LTextField::required);
    column->addWidget(m_name);
    m_email = new LTextField(QString(), content);
    m_email->setObjectName("emailField");
    m_email->setPrefixIcon("email");
    m_email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_email->setValidator([](const QString& text) -> std::optional<QString> {
        const AuthTexts& texts = AuthTexts::current();
        // Trimmed here as in handleRegister, so the address that is judged is the address that is
        // sent.
        if (text.trimmed().isEmpty())
            return texts.fieldRequired;
        if (!emailPattern.match(text.trimmed()).hasMatch())
            return texts.email;
        return std::nullopt;
    });
    column->addWidget(m_email);
    addPasswordFields(column, content);
    column->addWidget(buildSubdomainSection(content));

    m_terms = new QCheckBox(content);
    m_terms->setObjectName("termsCheckBox");
    // Ticking the box drops whatever message is up, be it the reminder about the terms or a
    // refusal from the server. Unticking leaves the message alone.
    connect(m_terms, &QCheckBox::toggled, this, [this](bool checked) {
        m_agreedToTerms = checked;
        if (checked)
            m_errorMessage.reset();
        refreshBanner();
    });
    column->addWidget(m_terms);
    m_accountBanner = banner(content, "accountError");
    column->addWidget(m_accountBanner);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_back = new LButton(QString(), LButtonVariant::outlined, content);
    m_back->setObjectName("backButton");
    m_createAccount = new LButton(QString(), LButtonVariant::primary, content);
    m_createAccount->setObjectName("createAccountButton");
    buttons->addWidget(m_back, 1);
    buttons->addWidget(m_createAccount, 2);
    column->addLayout(buttons);
    connect(m_back, &QPushButton::clicked, this, &RegisterScreen::handleBack);
    connect(m_createAccount, &QPushButton::clicked, this, &RegisterScreen::handleContinue);
    return content;
}

void RegisterScreen::addPasswordFields(QVBoxLayout* column, QWidget* content) {
    m_password = new LTextField(QString(), content);
    m_password->setObjectName("passwordField");
    m_password->setPrefixIcon("lock");
    m_passwordEye = addEye(m_password);
    // The password is judged and sent untrimmed, so spaces at either end count towards its length:
    // seven characters fail, eight pass.
    m_password->setValidator([](const QString& text) -> std::optional<QString> {
        const AuthTexts& texts = AuthTexts::current();
        if (text.isEmpty())
            return texts.fieldRequired;
        if (text.size() < minimumPasswordLength)
            return texts.registerPasswordTooShort;
        return std::nullopt;
    });
    column->addWidget(m_password);
    m_confirmPassword = new LTextField(QString(), content);
    m_confirmPassword->setObjectName("confirmPasswordField");
    m_confirmPassword->setPrefixIcon("lock");
    m_confirmEye = addEye(m_confirmPassword);
    // Reads the first password at the moment it runs, so the validation in handleRegister compares
    // the two texts as they stand at submission.
    m_confirmPassword->setValidator([this](const QString& text) -> std::optional<QString> {
        const AuthTexts& texts = AuthTexts::current();
        if (text.isEmpty())
            return texts.fieldRequired;
        if (text != m_password->text())
            return texts.passwordsDoNotMatch;
        return std::nullopt;
    });
    column->addWidget(m_confirmPassword);
    // Connected after the handler in addEye. Qt calls slots in the order of their connection, so
    // the field has already flipped when retranslate picks the icon; the other way round the icon
    // would show the previous state.
    for (QAction* eye : {m_passwordEye, m_confirmEye})
        connect(eye, &QAction::triggered, this, &RegisterScreen::retranslate);
}

// Built hidden together with the account page; refreshBanner shows it while m_showSubdomainField
// is set. It lets the user correct the subdomain without going back a step.
QFrame* RegisterScreen::buildSubdomainSection(QWidget* parent) {
    m_subdomainSection = new QFrame(parent);
    auto* section = new QVBoxLayout(m_subdomainSection);
    section->setContentsMargins(0, 0, 0, 0);
    section->setSpacing(10);
    auto* warning = new QFrame(m_subdomainSection);
    warning->setObjectName("errorBox");
    auto* warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(12, 10, 12, 10);
    auto* warningIcon = new QLabel(warning);
    warningIcon->setObjectName("warningIcon");
    warningRow->addWidget(warningIcon);
    m_sectionWarning = new QLabel(warning);
    look::setTextRole(m_sectionWarning, TextRole::label);
    warningRow->addWidget(m_sectionWarning, 1);
    section->addWidget(warning);
    m_sectionSubdomain = new LTextField(QString(), m_subdomainSection);
    m_sectionSubdomain->setObjectName("sectionSubdomainField");
    m_sectionSubdomain->setPrefixIcon("link");
    m_sectionSubdomain->setValidator(
        [this](const QString& text) { return validateSubdomain(text); });
    connect(m_sectionSubdomain, &LTextField::edited, this,
            &RegisterScreen::onSectionSubdomainEdited);
    section->addWidget(m_sectionSubdomain);
    m_subdomainSection->hide();
    return m_subdomainSection;
}

// "Al Noor & Sons!" first becomes "al-noor-sons-" and then "al-noor-sons". A name without any a-z
// or 0-9, such as one written wholly in Arabic letters, shrinks to a single hyphen and then to
// nothing, so the subdomain must be typed by hand.
QString RegisterScreen::slugFor(const QString& businessName) {
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression edges(QStringLiteral("^-+|-+$"));
    return businessName.toLower().replace(others, QStringLiteral("-")).remove(edges);
}

// Judges the spelling alone, not the availability. The callers in this class trim first, since a
// space at either end fails the pattern.
bool RegisterScreen::isValidSubdomain(const QString& subdomain) {
    return subdomainPattern.match(subdomain).hasMatch();
}

bool RegisterScreen::chosenArabic() const {
    return m_services.locale.state() == QStringLiteral("ar");
}

// Sets the texts and the coloured icons again from the current tables, so one function serves a
// language change, a palette change and a flipped eye. What the user entered and the current step
// are kept.
void RegisterScreen::retranslate() {
    const AuthTexts& texts = AuthTexts::current();
    const ShellColors& colors = ShellColors::current();
    m_toggle->setArabic(chosenArabic());
    m_steps->setSteps({texts.businessInformation, texts.accountInformation}, m_currentStep);
    m_businessTitle->setText(texts.businessInformation);
    m_businessSubtitle->setText(texts.createYourAccount);
    m_companyName->setLabel(texts.businessName);
    m_subdomain->setLabel(texts.subdomain);
    m_subdomain->setHint(texts.subdomainHint);
    m_continue->setLabel(texts.continueLabel);
    m_loginLink->setLabel(texts.login);
    m_accountTitle->setText(texts.accountInformation);
    m_accountSubtitle->setText(texts.createYourAccount);
    m_name->setLabel(texts.fullName);
    m_email->setLabel(texts.email);
    m_password->setLabel(texts.password);
    m_confirmPassword->setLabel(texts.confirmPassword);
    // The icon shows the present state, not what a click would do: eye-off while the text is
    // obscured.
    m_passwordEye->setIcon(
        appIcon(m_password->obscureText() ? "eye-off" : "eye", colors.textSecondary));
    m_confirmEye->setIcon(
        appIcon(m_confirmPassword->obscureText() ? "eye-off" : "eye", colors.textSecondary));
    m_sectionWarning->setText(texts.subdomainTaken);
    // Looks the label up by the name set in buildSubdomainSection; renaming one without the other
    // would leave a null pointer here.
    m_subdomainSection->findChild<QLabel*>("warningIcon")
        ->setPixmap(appIconPixmap("warning", colors.error, 20, false, devicePixelRatioF()));
    m_sectionSubdomain->setLabel(texts.subdomain);
    m_terms->setText(texts.agreeToTerms);
    m_back->setLabel(texts.back);
    m_createAccount->setLabel(texts.createAccount);
    for (QFrame* box : {m_businessBanner, m_accountBanner})
        box->findChild<QLabel*>("bannerIcon")
            ->setPixmap(appIconPixmap("error", colors.error, 20, false, devicePixelRatioF()));
    // The captions, the status icon and the "taken" error depend on language and colours too, so
    // they are derived again from the stored state.
    refreshSubdomainStatus();
    refreshBanner();
}

void RegisterScreen::changeEvent(QEvent* event) {
    // A palette change matters as well, because the icons are drawn in theme colours and have to
    // be made anew.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Any state other than "ar" switches to Arabic. Nothing is redrawn here, as the notifier's changed
// signal is connected to retranslate.
void RegisterScreen::toggleLocale() {
    m_services.locale.setLocale(chosenArabic() ? QStringLiteral("en") : QStringLiteral("ar"));
}

// The step doubles as the page index, so it must be 0 or 1. The message belongs to the step being
// left and is dropped, while the entered texts and the subdomain verdict stay.
void RegisterScreen::goToStep(int step) {
    m_currentStep = step;
    m_errorMessage.reset();
    m_pages->setCurrentIndex(step);
    m_steps->setSteps(
        {AuthTexts::current().businessInformation, AuthTexts::current().accountInformation}, step);
    refreshBanner();
}

// Serves the main button of both pages and tells them apart by m_currentStep.
void RegisterScreen::handleContinue() {
    if (m_currentStep == 1) {
        handleRegister();
        return;
    }
    // Both results are taken before the test, so a missing name doesn't keep the subdomain from
    // being validated in the same click. A subdomain whose check is still running or gave no
    // answer passes; the answer to the registration then decides.
    const bool nameValid = m_companyName->validate();
    const bool subdomainValid = m_subdomain->validate();
    if (nameValid && subdomainValid)
        goToStep(1);
}

void RegisterScreen::handleBack() {
    goToStep(0);
}

void RegisterScreen::onCompanyNameChanged(const QString& name) {
    const QString slug = slugFor(name);
    // The fields are filled before onSubdomainChanged runs, because its status refresh reads the
    // host for the captions from m_subdomain.
    setSubdomainText(slug);
    onSubdomainChanged(slug);
}

// Leaves the verdict on the earlier text in place, so the caller has to follow with
// onSubdomainChanged.
void RegisterScreen::setSubdomainText(const QString& text) {
    m_subdomain->setText(text);
    m_sectionSubdomain->setText(text);
}

// Starts the subdomain's state afresh after a change. "ab" is spelled correctly but has fewer than
// three characters, so no request follows; "abc" starts the delay.
void RegisterScreen::onSubdomainChanged(const QString& text) {
    // Without this, going from "shop" to "sh" would still send the request planned for "shop".
    m_subdomainDebounce->stop();
    const QString trimmed = text.trimmed();
    // The verdict was about the earlier text. Empty means unknown, which is neither free nor
    // taken.
    m_subdomainAvailable.reset();
    m_checkingSubdomain = false;
    if (trimmed.size() >= 3 && isValidSubdomain(trimmed)) {
        // Set when the delay starts and not when the request goes out, so the sync icon appears at
        // once.
        m_checkingSubdomain = true;
        m_pendingCheck = trimmed;
        m_subdomainDebounce->start();
    }
    refreshSubdomainStatus();
}

void RegisterScreen::onSectionSubdomainEdited(const QString& text) {
    // The main field comes first, because the captions, the match against a late answer and the
    // registration all read it.
    m_subdomain->setText(text);
    onSubdomainChanged(text);
    if (m_showSubdomainField) {
        m_errorMessage.reset();
        m_showSubdomainField = m_subdomainAvailable == false;
        refreshBanner();
    }
}

// Asks the repository about one subdomain and keeps a copy of it, to match the answer with the
// text in the field later.
void RegisterScreen::checkSubdomain(const QString& subdomain) {
    bindTask(this, m_services.repository.checkSubdomain(subdomain),
             [this, subdomain](std::optional<bool> available) {
                 // The text may have moved on by now. If "shop" was asked and the field reads
                 // "shop1", the answer is dropped and the checking flag is left to the newer
                 // check.
                 if (m_subdomain->text().trimmed() != subdomain)
                     return;
                 // An empty answer leaves the availability unknown: the sync icon goes, no other
                 // replaces it, and the validator doesn't object.
                 m_subdomainAvailable = available;
                 m_checkingSubdomain = false;
                 refreshSubdomainStatus();
             });
}

// Reports the first failure, going from an empty text over the spelling to the verdict of the
// server. It reads stored state and sends no request itself.
std::optional<QString> RegisterScreen::validateSubdomain(const QString& text) const {
    const AuthTexts& texts = AuthTexts::current();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return texts.fieldRequired;
    if (!isValidSubdomain(trimmed))
        return texts.subdomainInvalid;
    // True only for a known refusal. Writing !m_subdomainAvailable would test for an empty
    // optional instead, blocking unchecked names and letting taken ones pass.
    if (m_subdomainAvailable == false)
        return texts.subdomainTaken;
    return std::nullopt;
}

void RegisterScreen::refreshSubdomainStatus() {
    const AuthTexts& texts = AuthTexts::current();
    const QString text = m_subdomain->text();
    // "shop" under a service domain of example.com gives shop.example.com.
    const QString host = text + QStringLiteral(".") + m_services.serviceDomain;
    m_subdomain->setCaption(text.isEmpty() ? QString() : texts.yourStoreUrl + ": " + host);
    m_sectionSubdomain->setCaption(text.isEmpty() ? QString() : host);
    const ShellColors& colors = ShellColors::current();
    QIcon status;
    if (m_checkingSubdomain)
        status = appIcon("sync", colors.primary);
    else if (m_subdomainAvailable == true)
        status = appIcon("check-circle", colors.success);
    else if (m_subdomainAvailable == false)
        status = appIcon("cancel", colors.danger);
    for (LTextField* field : {m_subdomain, m_sectionSubdomain}) {
        field->setTrailingIcon(status);
        // An error is removed only if it is the "taken" message, so a refresh doesn't wipe another
        // complaint of the validator, such as one about the spelling.
        if (m_subdomainAvailable == false)
            field->setError(texts.subdomainTaken);
        else if (field->error() == texts.subdomainTaken)
            field->setError(std::nullopt);
    }
}

// Brings the banners and the subdomain section in line with the stored state, so it has to be
// called after each change of m_errorMessage, m_currentStep or m_showSubdomainField.
void RegisterScreen::refreshBanner() {
    const QString message = m_errorMessage.value_or(QString());
    // These names must match the ones the build functions pass to banner.
    m_businessBanner->findChild<QLabel*>("businessError")->setText(message);
    m_accountBanner->findChild<QLabel*>("accountError")->setText(message);
    m_businessBanner->setVisible(m_errorMessage.has_value() && m_currentStep == 0);
    m_accountBanner->setVisible(m_errorMessage.has_value() && m_currentStep == 1);
    m_subdomainSection->setVisible(m_showSubdomainField);
}

// Back is disabled while the request runs, so that button can't take the user off the account page
// before the answer.
void RegisterScreen::setLoading(bool loading) {
    m_isLoading = loading;
    m_back->setActionEnabled(!loading);
    m_createAccount->setLoading(loading);
}

// Checks the account fields, then the terms, and then sends everything. The business name isn't
// checked again, since step 1 is reached only through the validation in handleContinue.
void RegisterScreen::handleRegister() {
    bool valid = true;
    // validate() stands before && so that it runs for each field; with the operands swapped, the
    // first failure would skip the fields after it.
    for (LTextField* field : {m_name, m_email, m_password, m_confirmPassword})
        valid = field->validate() && valid;
    // After a refusal the verdict is "taken", so pressing the button again with the same subdomain
    // stops here and sends nothing.
    if (m_showSubdomainField)
        valid = m_sectionSubdomain->validate() && valid;
    if (!valid)
        return;
    const AuthTexts& texts = AuthTexts::current();
    // Tested after the fields, so the reminder about the terms appears once those are in order.
    if (!m_agreedToTerms) {
        m_errorMessage = texts.agreeToTerms;
        refreshBanner();
        return;
    }
    setLoading(true);
    m_errorMessage.reset();
    refreshBanner();
    bindTask(this,
             m_services.repository.registerBusiness(
                 m_companyName->text().trimmed(), m_subdomain->text().trimmed(),
                 m_name->text().trimmed(), m_email->text().trimmed(), m_password->text()),
             [this](const RegisterResult& result) { showRegisterResult(result); });
}

void RegisterScreen::showRegisterResult(const RegisterResult& result) {
    // Done before the branch, so the buttons recover on success and on failure alike.
    setLoading(false);
    if (result.isSuccess) {
        MessageBar::show(this, AuthTexts::current().registrationSuccessful, 4000,
                         ShellColors::current().secondary);
        m_services.router.goNamed(QStringLiteral("login"));
        return;
    }
    const QString message = result.errorMessage.value_or(QString());
    m_errorMessage = message;
    // The refusal is sorted by its wording. Lowering the text first lets "Subdomain TAKEN" match
    // the hints, which are in lower case.
    const QString lower = message.toLower();
    for (const char* hint : {"subdomain", "domain", "taken", "مأخوذ", "النطاق"}) {
        // fromUtf8 matters for the Arabic hints: read as Latin-1, their bytes would turn into
        // other characters and not match.
        if (lower.contains(QString::fromUtf8(hint))) {
            m_showSubdomainField = true;
            // Stored like the result of a live check, so the icons, the errors and the validators
            // of both fields follow without a path of their own.
            m_subdomainAvailable = false;
            break;
        }
    }
    refreshSubdomainStatus();
    refreshBanner();
}
