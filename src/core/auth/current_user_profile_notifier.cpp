/*
 * Publishes the user's profile from the cache at start and from the server afterwards. The
 * constructor starts loadCached(), and setFromApiResponse() or clear() may run before that read
 * ends; m_published then makes the late cache lose. Every new state passes through publish(), and
 * markLoaded() reports the end of loading once. Cache failures are logged and do not undo a
 * published state.
 */
#include "core/auth/current_user_profile_notifier.h"

#include "core/auth/secure_store.h"
#include "core/utils/log_categories.h"

#include <QDebug>
#include <QPointer>

namespace {

QString roleText(const CurrentUserProfile& profile) {
    return profile.roleId ? QString::number(*profile.roleId) : QStringLiteral("none");
}

} // namespace

CurrentUserProfileNotifier::CurrentUserProfileNotifier(SecureStore& store, QObject* parent)
    : QObject(parent)
    , m_store(store) {
    loadCached();
}

QCoro::Task<void> CurrentUserProfileNotifier::loadCached() {
    const QPointer<CurrentUserProfileNotifier> self(this);
    try {
        const std::optional<QString> cached = co_await m_store.read(cacheKey);
        if (!self)
            co_return;
        if (!cached) {
            // Nothing cached still ends the loading, with the empty profile held and no changed()
            // signal.
            markLoaded();
            co_return;
        }
        const JsonValue decoded = parseJson(cached->toUtf8());
        if (!decoded.isObject())
            throw ProfileFormatError("the cache is not a JSON object");
        const CurrentUserProfile profile = CurrentUserProfile::fromJson(decoded.toObject());
        // True when a server profile or a clear() came in during the read; publishing the cache
        // now would bring back the older user.
        if (m_published) {
            qCDebug(lcAuth)
                << "CurrentUserProfileNotifier: cached profile ignored, a newer one is held";
            markLoaded();
            co_return;
        }
        publish(profile);
        qCDebug(lcAuth).noquote() << "CurrentUserProfileNotifier: cached profile loaded, role"
                                  << roleText(profile) << "with" << profile.permissions.size()
                                  << "permissions";
    } catch (const std::exception& error) {
        qCDebug(lcAuth) << "CurrentUserProfileNotifier: cached profile unreadable:" << error.what();
    }
    // Reached after a failure too, so listeners are not left waiting. The check is repeated
    // because a failed read may end after the notifier is gone.
    if (self)
        markLoaded();
}

QCoro::Task<void> CurrentUserProfileNotifier::setFromApiResponse(JsonObject profile) {
    // Built before anything is published: if this throws, state and cache stay untouched.
    const CurrentUserProfile built = CurrentUserProfile::fromApiResponse(profile);
    publish(built);
    try {
        // Comes after publishing, so a slow or failing store does not hold back the menus.
        co_await m_store.write(cacheKey, QString::fromUtf8(JsonValue(built.toJson()).serialize()));
    } catch (const std::exception& error) {
        qCDebug(lcAuth) << "CurrentUserProfileNotifier: profile not cached:" << error.what();
    }
    if (built.isAdministrator()) {
        qCDebug(lcAuth) << "CurrentUserProfileNotifier: profile set, role 1 (administrator)";
    } else {
        qCDebug(lcAuth).noquote() << "CurrentUserProfileNotifier: profile set, role"
                                  << roleText(built) << "with" << built.permissions.size()
                                  << "permissions";
    }
}

QCoro::Task<void> CurrentUserProfileNotifier::clear() {
    // Counts as a publication, so a cache read still under way cannot restore the profile just
    // cleared.
    publish(CurrentUserProfile{});
    try {
        co_await m_store.remove(cacheKey);
    } catch (const std::exception& error) {
        qCDebug(lcAuth) << "CurrentUserProfileNotifier: cache not deleted:" << error.what();
    }
}

void CurrentUserProfileNotifier::publish(CurrentUserProfile profile) {
    m_published = true;
    m_state = std::move(profile);
    emit changed(m_state);
    // Last, so that the profile is in place when loadedChanged() is emitted; during the first
    // changed(), isLoaded() is still false.
    markLoaded();
}

void CurrentUserProfileNotifier::markLoaded() {
    // Several paths end here, some after publish() has already called it; the flag keeps the
    // signal to one emission.
    if (m_loaded)
        return;
    m_loaded = true;
    emit loadedChanged();
}
