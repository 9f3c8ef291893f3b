#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class AuthNotifier;
class CurrentUserProfileNotifier;
class LocaleNotifier;
class Router;

// The first screen of every start: an animated logo for at least the
// minimum time, while the saved sign-in, profile and language are read; then,
// once, the language picker (no language yet), the first page the role may
// see (a saved sign-in, after starting the sync) or the login screen. A page
// opened before then (the splash replaced) is left as it is.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultMinimumTime{2000};

    // What the screen uses.
    struct Services {
        AuthNotifier& auth;
        LocaleNotifier& locale;
        // Read before the first page, so that it opens by the cached role.
        const CurrentUserProfileNotifier& profile;
        Router& router;
        // Before the first page opens for a saved sign-in.
        std::function<void()> startInitialSync;
    };

    explicit SplashScreen(Services services,
                          std::chrono::milliseconds minimumTime = defaultMinimumTime,
                          QWidget* parent = nullptr);

    bool hasNavigated() const { return m_navigated; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tryNavigate();
    void navigate();

    Services m_services;
    // The location the splash stands for.
    QString m_location;
    QTimer* m_minimumTimer;
    bool m_navigated = false;
    bool m_minimumTimePassed = false;
    QElapsedTimer m_clock;
    QTimer m_frameTimer;
};
