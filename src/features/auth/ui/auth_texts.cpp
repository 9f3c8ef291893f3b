/*
 * Holds one immutable set of screen texts for each of the two languages and picks between them by
 * language code or by the language in force. The sets are built on first use and live until the
 * program ends, so callers may keep the returned references. A reference does not change language,
 * though: a screen has to ask again after a switch, as LoginScreen does when it retranslates.
 */
#include "features/auth/ui/auth_texts.h"

#include "core/l10n/language_texts.h"

// The initialisers must follow the order in which the fields are declared, as C++ requires. A
// field left out compiles and shows as an empty text, so a new field needs an entry here and in
// arabic(). The minimum lengths are part of the wording: changing a limit that a screen checks
// means changing both languages too.
const AuthTexts& AuthTexts::english() {
    static const AuthTexts texts{
        .welcomeBack = "Welcome Back",
        .login = "Login",
        .tenantDomain = "Tenant Domain",
        .tenantDomainHint = "your-store",
        .tenantDomainRequired = "Tenant domain is required",
        .emailOrUsername = "Email or Username",
        .password = "Password",
        .loginPasswordTooShort = "Password (min 6)",
        .forgotPassword = "Forgot Password?",
        .signIn = "Sign In",
        .dontHaveAccount = "Don't have an account?",
        .createAccount = "Create Account",
        .otherLanguage = "AR",
        .businessInformation = "Business Information",
        .accountInformation = "Account Information",
        .createYourAccount = "Create Your Account",
        .businessName = "Business Name",
        .subdomain = "Subdomain",
        .subdomainHint = "e.g. my-store (letters, numbers, hyphens)",
        .yourStoreUrl = "Your store URL",
        .subdomainTaken = "This subdomain is already taken",
        .continueLabel = "Continue",
        .fieldRequired = "This field is required",
        .subdomainInvalid = "Only lowercase letters, numbers and hyphens allowed",
        .fullName = "Full Name",
        .email = "Email",
        .registerPasswordTooShort = "Password (min 8)",
        .confirmPassword = "Confirm Password",
        .agreeToTerms = "I agree to the Terms of Service",
        .back = "Back",
        .passwordsDoNotMatch = "Passwords do not match",
        .registrationSuccessful = "Registration successful!",
    };
    return texts;
}

// The literals are decoded as UTF-8 by QString, so the source must stay in that encoding. The
// tenant domain hint is the same as in English, because it shows a sample of a host name.
const AuthTexts& AuthTexts::arabic() {
    static const AuthTexts texts{
        .welcomeBack = "مرحباً بعودتك",
        .login = "تسجيل الدخول",
        .tenantDomain = "اسم النطاق",
        .tenantDomainHint = "your-store",
        .tenantDomainRequired = "مطلوب اسم النطاق",
        .emailOrUsername = "البريد أو اسم المستخدم",
        .password = "كلمة المرور",
        .loginPasswordTooShort = "كلمة المرور (min 6)",
        .forgotPassword = "نسيت كلمة المرور؟",
        .signIn = "تسجيل الدخول",
        .dontHaveAccount = "ليس لديك حساب؟",
        .createAccount = "إنشاء حساب",
        .otherLanguage = "EN",
        .businessInformation = "معلومات النشاط",
        .accountInformation = "معلومات الحساب",
        .createYourAccount = "أنشئ حسابك",
        .businessName = "اسم النشاط التجاري",
        .subdomain = "النطاق الفرعي",
        .subdomainHint = "مثال: متجري (أحرف إنجليزية صغيرة، أرقام، شرطات)",
        .yourStoreUrl = "رابط متجرك",
        .subdomainTaken = "هذا النطاق الفرعي مأخوذ بالفعل",
        .continueLabel = "متابعة",
        .fieldRequired = "هذا الحقل مطلوب",
        .subdomainInvalid = "يُسمح فقط بالأحرف الصغيرة والأرقام والشرطات",
        .fullName = "الاسم الكامل",
        .email = "البريد الإلكتروني",
        .registerPasswordTooShort = "كلمة المرور (min 8)",
        .confirmPassword = "تأكيد كلمة المرور",
        .agreeToTerms = "أوافق على شروط الخدمة",
        .back = "رجوع",
        .passwordsDoNotMatch = "كلمات المرور غير متطابقة",
        .registrationSuccessful = "تم التسجيل بنجاح!",
    };
    return texts;
}

// The choice is left to a shared template, so the rule for language codes is not repeated here.
const AuthTexts& AuthTexts::forLanguage(const QString& languageCode) {
    return textsForLanguage<AuthTexts>(languageCode);
}

// Follows the language in force, which can differ from the one just chosen in the locale notifier;
// use forLanguage() for the latter.
const AuthTexts& AuthTexts::current() {
    return textsInForce<AuthTexts>();
}
