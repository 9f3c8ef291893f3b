#include "features/splash/ui/splash_screen.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/theme/locale_notifier.h"
#include "features/splash/ui/splash_texts.h"
#include "shared/router/router.h"
#include "shared/theme/alpha.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_logo.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

constexpr double logoDelayMs = 200;
constexpr double logoRunMs = 1200;
constexpr double pulsePeriodMs = 2000;
constexpr double backgroundTurnMs = 8000;

double logoProgress(double elapsedMs) {
    return std::clamp((elapsedMs - logoDelayMs) / logoRunMs, 0.0, 1.0);
}

// Forwards and backwards, so the glow breathes.
double pulse(double elapsedMs) {
    const double phase = std::fmod(elapsedMs, 2 * pulsePeriodMs) / pulsePeriodMs;
    const double t = phase <= 1 ? phase : 2 - phase;
    return 0.4 + 0.6 * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t);
}

} // namespace

SplashScreen::SplashScreen(Services services, std::chrono::milliseconds minimumTime,
                           QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_location(m_services.router.currentLocation())
    , m_minimumTimer(new QTimer(this)) {
    setObjectName("splashScreen");
    m_clock.start();
    m_frameTimer.setInterval(16);
    connect(&m_frameTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_frameTimer.start();
    m_minimumTimer->setObjectName(QStringLiteral("splashMinimumTime"));
    m_minimumTimer->setSingleShot(true);
    // A coarse timer may fire up to 5% early; the minimum time never does.
    m_minimumTimer->setTimerType(Qt::PreciseTimer);
    connect(m_minimumTimer, &QTimer::timeout, this, [this] {
        m_minimumTimePassed = true;
        tryNavigate();
    });
    m_minimumTimer->start(minimumTime);
    connect(&m_services.auth, &AuthNotifier::changed, this, &SplashScreen::tryNavigate);
    connect(&m_services.locale, &LocaleNotifier::changed, this, &SplashScreen::tryNavigate);
    connect(&m_services.locale, &LocaleNotifier::loadedChanged, this, &SplashScreen::tryNavigate);
    connect(&m_services.profile, &CurrentUserProfileNotifier::loadedChanged, this,
            &SplashScreen::tryNavigate);
}

void SplashScreen::tryNavigate() {
    if (m_navigated || !m_minimumTimePassed)
        return;
    // A page opened while the splash waited stays: the splash is on its way
    // out and has nothing left to decide.
    if (m_services.router.currentLocation() != m_location)
        return;
    const AuthState& auth = m_services.auth.state();
    const LocaleNotifier& locale = m_services.locale;
    if (auth.isLoading || !locale.isLoaded() || !m_services.profile.isLoaded())
        return;
    m_navigated = true;
    // The splash stops drawing and makes its move from the event loop, after
    // what is already queued (a frame of its own among it). The screen it
    // opens is then made with no older frame waiting, so that what that
    // screen reads meanwhile reaches it before its first frame is drawn.
    m_frameTimer.stop();
    QMetaObject::invokeMethod(this, &SplashScreen::navigate, Qt::QueuedConnection);
}

void SplashScreen::navigate() {
    Router& router = m_services.router;
    if (router.currentLocation() != m_location)
        return;
    if (!m_services.locale.state()) {
        router.goNamed(QStringLiteral("language-picker"));
        return;
    }
    if (m_services.auth.state().isAuthenticated()) {
        // The home screen first: its reads then reach the database before the
        // sync's, which would otherwise hold the first figures back.
        router.goHome();
        m_services.startInitialSync();
        return;
    }
    router.goNamed(QStringLiteral("login"));
}

void SplashScreen::paintEvent(QPaintEvent*) {
    const double elapsed = double(m_clock.elapsed());
    const ShellColors& colors = ShellColors::current();
    // The colour drawn over the gradient, at a strength.
    const auto onSplash = [&colors](look::Alpha alpha) {
        return look::translucent(colors.onSplash, alpha);
    };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double theta =
        2 * std::numbers::pi * std::fmod(elapsed, backgroundTurnMs) / backgroundTurnMs;
    const QPointF centre = QRectF(rect()).center();
    const QPointF reach(std::cos(theta) * width() / 2, std::sin(theta) * height() / 2);
    QLinearGradient background(centre + reach, centre - reach);
    background.setColorAt(0, colors.splashStart);
    background.setColorAt(0.5, colors.splashMiddle);
    background.setColorAt(1, colors.splashEnd);
    painter.fillRect(rect(), background);

    const double progress = logoProgress(elapsed);
    const double scale =
        0.3 + 0.7 * QEasingCurve(QEasingCurve::OutElastic).valueForProgress(progress);
    const double opacity =
        QEasingCurve(QEasingCurve::InCubic).valueForProgress(std::min(1.0, progress * 2));
    // All drawn over the gradient takes this opacity: nothing of it shows
    // before the logo starts to fade in, so the first frames draw none of it
    // (nor load its fonts).
    if (opacity <= 0)
        return;
    const double glow = pulse(elapsed);

    const double blockTop = centre.y() - 160;
    painter.save();
    painter.setOpacity(opacity);
    painter.translate(centre.x(), blockTop + 80);
    painter.scale(scale, scale);
    QRadialGradient halo(QPointF(0, 0), 80 + 40 * glow);
    QColor haloInner = onSplash(look::Alpha::badge);
    haloInner.setAlphaF(haloInner.alphaF() * glow);
    halo.setColorAt(0.6, haloInner);
    halo.setColorAt(1, onSplash(look::Alpha::clear));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(QPointF(0, 0), 80 + 40 * glow, 80 + 40 * glow);
    painter.setBrush(onSplash(look::Alpha::tint));
    painter.drawEllipse(QPointF(0, 0), 80, 80);
    AppLogo::paint(painter, QRectF(-60, -60, 120, 120));
    painter.restore();

    painter.setOpacity(opacity);
    QFont name = look::font(TextRole::display);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(name);
    painter.setPen(colors.onSplash);
    painter.drawText(QRectF(0, blockTop + 180, width(), 40), Qt::AlignCenter,
                     SplashTexts::current().name);
    painter.setFont(look::font(TextRole::heading));
    painter.setPen(onSplash(look::Alpha::quiet));
    painter.drawText(QRectF(0, blockTop + 222, width(), 30), Qt::AlignCenter,
                     SplashTexts::current().arabicName);
    QPen spinner(onSplash(look::Alpha::strong), 3);
    spinner.setCapStyle(Qt::RoundCap);
    painter.setPen(spinner);
    painter.setBrush(Qt::NoBrush);
    const int startAngle = int(std::fmod(elapsed * 0.36, 360.0) * 16);
    painter.drawArc(QRectF(centre.x() - 14, blockTop + 280, 28, 28), -startAngle, 270 * 16);
}
