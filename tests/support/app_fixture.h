#pragma once

// Header-only, because the application context lives in the ui library and
// test_support links only core.

#include "app/features.h"
#include "app/lumora_app.h"
#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/auth/secure_store.h"
#include "core/theme/locale_notifier.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"
#include "support/await.h"

#include <QApplication>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// An application context over a temporary folder with the secrets in memory.
struct AppFixture {
    QTemporaryDir folder;
    MemorySecureStore* store = nullptr;
    std::unique_ptr<AppContext> context;
    // Declared after the context, so destroyed before it.
    std::vector<std::unique_ptr<Feature>> features;

    // `language` "" leaves no language chosen; `configure` may set further
    // options (the sync clock, the connectivity source).
    explicit AppFixture(const QString& language = QStringLiteral("en"),
                        std::function<void(MemorySecureStore&)> prepareStore = {},
                        std::optional<ApiEnvironment> api = std::nullopt,
                        std::function<void(AppContextOptions&)> configure = {}) {
        auto secure = std::make_unique<MemorySecureStore>();
        store = secure.get();
        if (prepareStore)
            prepareStore(*store);
        AppContextOptions options;
        options.settingsFile = folder.filePath("settings.ini");
        options.databasePath = folder.filePath("lumora_pos.db");
        options.secureStore = std::move(secure);
        options.apiEnvironment = std::move(api);
        if (configure)
            configure(options);
        if (!language.isEmpty()) {
            QSettings settings(options.settingsFile, QSettings::IniFormat);
            settings.setValue("locale", language);
        }
        context = std::make_unique<AppContext>(std::move(options));
        // Screens read their texts in the language in force, which the root
        // view otherwise sets.
        QLocale::setDefault(
            QLocale(language == QLatin1String("en") ? QLocale::English : QLocale::Arabic));
        // Let the saved sign-in, profile and language load.
        waitUntilLoaded();
    }

    void waitUntilLoaded() {
        QTRY_VERIFY(!context->auth().state().isLoading && context->locale().isLoaded() &&
                    context->profile().isLoaded());
    }

    // Builds the application's features and registers their screens.
    void addFeatures(FeatureOptions options = {}) { features = makeFeatures(*context, options); }
    template <class F> F& feature() { return featureOf<F>(features); }

    AppContext& ctx() { return *context; }
    Router& router() { return context->router(); }

    // The administrator role's profile, which opens every module: without a
    // profile only the pages that need no module open.
    void holdAdministratorProfile() {
        awaitTask(
            context->profile().setFromApiResponse(parseJson(R"({"id":1,"role_id":1})").toObject()));
    }

    void signIn(const QString& profileJson) {
        awaitTask(context->auth().setAuth("127.0.0.1:8443", "token-1"));
        awaitTask(
            context->profile().setFromApiResponse(parseJson(profileJson.toUtf8()).toObject()));
    }
};

// The first visible widget of a type with this object name under `root`.
template <class W> W* findVisible(QWidget* root, const QString& name) {
    for (W* widget : root->findChildren<W*>(name)) {
        if (widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

// Every visible label text under `root`, for "does the screen show X".
inline QStringList visibleTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root))
            texts.append(label->text());
    }
    return texts;
}
