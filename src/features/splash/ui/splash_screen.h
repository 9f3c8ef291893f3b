#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class AppContext;

// The first screen of every start: an animated logo for at least the
// minimum time, while the saved sign-in and language are read; then, once,
// the language picker (no language yet), the dashboard (a saved sign-in,
// after starting the sync) or the login screen.
class SplashScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultMinimumTime{2000};

    explicit SplashScreen(AppContext& context,
                          std::chrono::milliseconds minimumTime = defaultMinimumTime,
                          QWidget* parent = nullptr);

    bool hasNavigated() const { return m_navigated; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tryNavigate();

    AppContext& m_context;
    bool m_navigated = false;
    bool m_minimumTimePassed = false;
    QElapsedTimer m_clock;
    QTimer m_frameTimer;
};
