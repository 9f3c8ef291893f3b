// The sign-in pages and the shell, signed in without and with a profile.

#include "shots.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/utils/ordered_json.h"

namespace {

QCoro::Task<void> signIn(AppContext& context) {
    co_await context.auth().setAuth("127.0.0.1:8443", "demo-token");
    co_await context.profile().setFromApiResponse(
        parseJson(R"({"id":1,"f_name":"Sara","l_name":"Haddad","email":"sara@demo.test",
                      "role_id":1})")
            .toObject());
}

} // namespace

void authShots(const Stage& stage) {
    const auto& [context, features, root, folder, look, sizes, data, everyWidth] = stage;
    for (const Size& size : sizes) {
        root.resize(size.size);
        root.show();
        for (const char* screen : {"login", "language-picker", "onboarding", "register"}) {
            context.router().go(QStringLiteral("/") + QLatin1String(screen));
            settle(150);
            save(root, QStringLiteral("%1/%2-%3-%4.png").arg(folder, screen, look.name, size.name));
        }
    }
    // Signed in while the profile could not be read: the first page that
    // needs no module, under the shell's band with its Retry.
    await(context.auth().setAuth("127.0.0.1:8443", "demo-token"));
    for (const Size& size : sizes) {
        root.resize(size.size);
        context.router().goHome();
        settle(150);
        save(root,
             QStringLiteral("%1/shell-no-profile-%2-%3.png").arg(folder, look.name, size.name));
    }
    await(signIn(context));
    for (const Size& size : sizes) {
        root.resize(size.size);
        context.router().go("/dashboard");
        settle(150);
        save(root, QStringLiteral("%1/shell-%2-%3.png").arg(folder, look.name, size.name));
    }
}
