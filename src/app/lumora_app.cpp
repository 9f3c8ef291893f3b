#include "app/lumora_app.h"

#include "app/not_found_page.h"
#include "app/shell/main_shell.h"
#include "app/storage_error_screen.h"
#include "core/db/app_database.h"
#include "core/l10n/shell_screen_texts.h"
#include "core/theme/locale_notifier.h"
#include "core/theme/theme_mode_notifier.h"
#include "core/utils/log_categories.h"
#include "shared/app/app_context.h"
#include "shared/layouts/back_arrow.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/theme_applier.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

LumoraApp::LumoraApp(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this))
    , m_systemPaletteIsDark(QApplication::palette().color(QPalette::Window).lightness() < 128) {
    setWindowTitle(ShellScreenTexts::current().appName);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The window may be narrower than the wide layout needs: the shell then
    // switches to its bottom bar instead of growing the window.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    Router& router = context.router();
    // What was handed along with each entry of the stack, kept to build its
    // page again.
    m_extras = QList<QVariant>(router.stack().size() - 1);
    m_extras.append(router.currentExtra());
    connect(&router, &Router::wentTo, this, [this] {
        m_extras = {m_context.router().currentExtra()};
        showLocation();
    });
    connect(&router, &Router::pushed, this, [this] {
        m_extras.append(m_context.router().currentExtra());
        showPushed();
    });
    connect(&router, &Router::popped, this, [this] {
        if (m_extras.size() > 1)
            m_extras.removeLast();
        showPopped();
    });
    connect(&router, &Router::replaced, this, [this] {
        if (!m_extras.isEmpty())
            m_extras.last() = m_context.router().currentExtra();
        showReplaced();
    });
    connect(&context.locale(), &LocaleNotifier::changed, this, &LumoraApp::onLanguageChanged);
    connect(&context.themeMode(), &ThemeModeNotifier::changed, this, &LumoraApp::applyTheme);
    connect(&context.database(), &Database::openFailed, this, &LumoraApp::showStorageError);
    connect(&context.database(), &Database::opened, this, &LumoraApp::onDatabaseOpened);
    buildPreparingBand();
    connect(&context.database(), &Database::preparing, this, &LumoraApp::showPreparing);
    applyLanguage();
    // The mouse's back button, wherever in the window it is pressed.
    qApp->installEventFilter(this);
    showLocation();
}

void LumoraApp::setPage(QWidget* page) {
    dropCovers();
    if (m_page) {
        m_layout->removeWidget(m_page);
        m_page->hide();
        m_page->deleteLater();
    }
    m_page = page;
    m_layout->addWidget(page);
    page->show();
}

void LumoraApp::buildPreparingBand() {
    m_preparing = new QWidget(this);
    m_preparing->setObjectName("preparingBand");
    look::setComponent(m_preparing, look::Component::band);
    auto* row = new QHBoxLayout(m_preparing);
    row->setContentsMargins(16, 8, 16, 8);
    m_preparingText = new QLabel(m_preparing);
    look::setText(m_preparingText, TextRole::body);
    m_preparingBar = new QProgressBar(m_preparing);
    m_preparingBar->setRange(0, 100);
    m_preparingBar->setMaximumWidth(240);
    row->addWidget(m_preparingText, 1);
    row->addWidget(m_preparingBar);
    m_layout->addWidget(m_preparing);
    m_preparing->hide();
}

void LumoraApp::showPreparing(double progress) {
    m_preparingText->setText(ShellScreenTexts::current().preparingSearch);
    m_preparingBar->setValue(int(progress * 100));
    m_preparing->setVisible(progress < 1);
}

bool LumoraApp::showStorageError() {
    if (!m_context.database().openFailure())
        return false;
    if (!m_storageError) {
        qCWarning(lcUi) << "Showing the storage error screen";
        m_shell = nullptr;
        auto* screen = new StorageErrorScreen(m_context.database());
        setPage(screen);
        m_storageError = screen;
    }
    return true;
}

void LumoraApp::onDatabaseOpened() {
    if (!m_storageError)
        return;
    m_storageError = nullptr;
    showLocation();
}

void LumoraApp::showLocation() {
    showBase(m_context.router().stack().size() - 1);
}

void LumoraApp::showBase(qsizetype index) {
    m_pushes.clear();
    // A whole-stack move uncovers the page before it shows the new location.
    if (!m_covers.isEmpty()) {
        dropCovers();
        if (m_page)
            m_page->show();
    }
    if (showStorageError())
        return;
    Router& router = m_context.router();
    const QString location = router.stack().value(index);
    const auto match = matchLocation(location, m_extras.value(index));
    QWidget* screen = match ? router.buildScreen(*match) : nullptr;
    if (!screen) {
        const QString error = match ? ShellScreenTexts::current().noScreenFor.arg(match->location)
                                    : ShellScreenTexts::current().noRoutesFor.arg(location);
        m_shell = nullptr;
        setPage(new NotFoundPage(router, error));
        return;
    }
    // A pushed location shown whole (nothing to stack it on) still leads back.
    if (index > 0)
        addBackArrow(screen, [this] { m_context.router().pop(); });
    if (!match->route->inShell) {
        m_shell = nullptr;
        setPage(screen);
        return;
    }
    if (!m_shell) {
        auto* shell = new MainShell(m_context);
        connect(shell, &MainShell::exitRequested, this, &QWidget::close);
        setPage(shell);
        m_shell = shell;
    }
    m_shell->setChild(screen);
}

// The screens below a pushed one stay as they are (what was typed in them
// included) until the pop uncovers them.
void LumoraApp::showPushed() {
    showPushedEntry(m_context.router().stack().size() - 1);
}

bool LumoraApp::showPushedEntry(qsizetype index) {
    if (showStorageError())
        return false;
    Router& router = m_context.router();
    const auto match = matchLocation(router.stack().value(index), m_extras.value(index));
    QWidget* screen = match ? router.buildScreen(*match) : nullptr;
    if (screen && m_page) {
        const bool inShell = m_shell && m_covers.isEmpty() && match->route->inShell;
        if (inShell || !match->route->inShell) {
            addBackArrow(screen, [this] { m_context.router().pop(); });
            if (inShell) {
                m_shell->pushChild(screen);
                m_pushes.append(PushKind::inShell);
            } else {
                cover(screen);
                m_pushes.append(PushKind::covering);
            }
            return true;
        }
    }
    delete screen;
    showBase(index);
    return false;
}

void LumoraApp::showPopped() {
    if (!dropTopPush())
        showLocation();
}

void LumoraApp::showReplaced() {
    // The new top stands where the old one stood, over the same screens.
    if (dropTopPush())
        showPushed();
    else
        showLocation();
}

bool LumoraApp::dropTopPush() {
    if (m_pushes.isEmpty() || showStorageError())
        return false;
    const PushKind kind = m_pushes.takeLast();
    if (kind == PushKind::inShell && m_shell && m_covers.isEmpty()) {
        m_shell->popChild();
        return true;
    }
    if (kind == PushKind::covering && !m_covers.isEmpty()) {
        QPointer<QWidget> top = m_covers.takeLast();
        if (top) {
            m_layout->removeWidget(top);
            top->hide();
            top->deleteLater();
        }
        QWidget* below = m_covers.isEmpty() ? m_page.data() : m_covers.last().data();
        if (below)
            below->show();
        return true;
    }
    return false;
}

void LumoraApp::cover(QWidget* screen) {
    QWidget* below = m_covers.isEmpty() ? m_page.data() : m_covers.last().data();
    if (below)
        below->hide();
    m_covers.append(screen);
    m_layout->addWidget(screen);
    screen->show();
}

void LumoraApp::dropCovers() {
    for (const QPointer<QWidget>& covering : m_covers) {
        if (!covering)
            continue;
        m_layout->removeWidget(covering);
        covering->hide();
        covering->deleteLater();
    }
    m_covers.clear();
}

void LumoraApp::applyLanguage() {
    const bool arabic = m_context.isArabic();
    m_readingArabic = arabic;
    QLocale::setDefault(QLocale(arabic ? QLocale::Arabic : QLocale::English));
    QApplication::setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    // The type scale follows the reading language.
    applyTheme();
    // Only the frame (the shell, the storage error page) re-reads its texts
    // on this event; sheets and dialogs do not, and the pages are built again
    // afterwards (rebuildPages), a sheet open over one going with it. A widget
    // may rebuild its children meanwhile: those deleted are skipped.
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : QApplication::allWidgets())
        widgets.append(widget);
    for (const QPointer<QWidget>& widget : widgets) {
        if (!widget)
            continue;
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(widget, &change);
    }
}

void LumoraApp::onLanguageChanged() {
    // The saved language read at start is the one the window was drawn in:
    // nothing to apply again.
    if (m_context.isArabic() == m_readingArabic)
        return;
    applyLanguage();
    if (m_rebuildQueued)
        return;
    // The change may come from a control of an open page: the pages are built
    // again once its events are done.
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, &LumoraApp::rebuildPages, Qt::QueuedConnection);
}

void LumoraApp::rebuildPages() {
    m_rebuildQueued = false;
    const qsizetype depth = m_context.router().stack().size();
    showBase(0);
    for (qsizetype index = 1; index < depth && !m_storageError; ++index) {
        if (!showPushedEntry(index))
            break;
    }
}

void LumoraApp::goBack(bool escape) {
    Router& router = m_context.router();
    if (router.stack().size() > 1)
        router.pop();
    else if (!escape && m_shell)
        m_shell->handleBack();
}

bool LumoraApp::isBackKey(const QKeyEvent& event) const {
    const int againstReading = layoutDirection() == Qt::RightToLeft ? Qt::Key_Right : Qt::Key_Left;
    return event.key() == Qt::Key_Back ||
           (event.key() == againstReading && event.modifiers() == Qt::AltModifier);
}

void LumoraApp::keyPressEvent(QKeyEvent* event) {
    // Escape reaches the window only when no field or popup took it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        m_context.router().stack().size() > 1) {
        goBack(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool LumoraApp::eventFilter(QObject* watched, QEvent* event) {
    // The back keys and the mouse's back button are seen before the widget
    // under them: a list or a scrolled page would take Alt+Left as a scroll.
    const bool back =
        (event->type() == QEvent::KeyPress && isBackKey(*static_cast<QKeyEvent*>(event))) ||
        (event->type() == QEvent::MouseButtonRelease &&
         static_cast<QMouseEvent*>(event)->button() == Qt::BackButton);
    auto* widget = back ? qobject_cast<QWidget*>(watched) : nullptr;
    if (widget && widget->window() == this) {
        goBack(false);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool LumoraApp::event(QEvent* event) {
    // The platform changed its theme: read once the events in hand are done.
    if (event->type() == QEvent::ThemeChange)
        QTimer::singleShot(0, this, &LumoraApp::followSystemTheme);
    return QWidget::event(event);
}

void LumoraApp::followSystemTheme() {
    // A palette that sets no colour puts the platform's own into force for
    // a moment, to be read; the application's look replaces it at once.
    QPalette platform;
    platform.setResolveMask(0);
    QApplication::setPalette(platform);
    const bool dark = QApplication::palette().color(QPalette::Window).lightness() < 128;
    if (dark != m_systemPaletteIsDark)
        qCInfo(lcUi) << "The system's theme is now" << (dark ? "dark" : "light");
    m_systemPaletteIsDark = dark;
    applyTheme();
}

void LumoraApp::applyTheme() {
    const ThemeMode mode = m_context.themeMode().shownMode();
    const bool dark =
        mode == ThemeMode::dark || (mode == ThemeMode::system && m_systemPaletteIsDark);
    applyShellTheme(*qApp, dark ? ShellColors::darkColors() : ShellColors::light());
}
