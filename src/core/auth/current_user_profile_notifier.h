#pragma once

#include "core/auth/current_user_profile.h"

#include <QCoroTask>
#include <QObject>

class SecureStore;

// Holds the signed-in user's profile and caches it in the secure store so that
// the menus show the user's modules at the next start before any network call.
class CurrentUserProfileNotifier : public QObject {
    Q_OBJECT
public:
    static inline const QString cacheKey = QStringLiteral("current_user_profile");

    // Starts reading the cached profile; the state is empty until then.
    explicit CurrentUserProfileNotifier(SecureStore& store, QObject* parent = nullptr);

    const CurrentUserProfile& state() const { return m_state; }
    // True once the cache was read (or found missing or unreadable), or a
    // profile was published before that.
    bool isLoaded() const { return m_loaded; }

    // Publishes the server's profile, then caches it. Throws ProfileFormatError,
    // leaving the held profile, when the answer cannot be read.
    QCoro::Task<void> setFromApiResponse(JsonObject profile);
    // Publishes the empty profile and deletes the cache; never fails.
    QCoro::Task<void> clear();

signals:
    void changed(const CurrentUserProfile& profile);
    void loadedChanged();

private:
    QCoro::Task<void> loadCached();
    void publish(CurrentUserProfile profile);
    void markLoaded();

    SecureStore& m_store;
    CurrentUserProfile m_state;
    // Set once anything was published, so that a late cache read does not
    // replace a newer profile.
    bool m_published = false;
    bool m_loaded = false;
};
