/*
 * Turns the running window into picture files. A step navigates, lets the event loop run for a
 * while, then saves; the shooter binds folder, look and size so that a step passes only a name.
 * For a look switched live, saving first takes the window through the light theme to the look's
 * own, using the two globals below.
 */
#include "shots.h"

#include <algorithm>

#include <QEventLoop>
#include <QPainter>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

ThemeModeNotifier* liveSwitch = nullptr;
ThemeMode liveMode = ThemeMode::dark;

bool wanted(const QString& file) {
    // LUMORA_SHOTS_ONLY="stock-take,sidebar" keeps the pictures whose file
    // names hold one of the parts, for a look at a few pages.
    static const QStringList parts =
        qEnvironmentVariable("LUMORA_SHOTS_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return true;
    // Only the file name is matched, so a folder's name cannot select a picture.
    const QString name = file.section(QLatin1Char('/'), -1);
    return std::any_of(parts.begin(), parts.end(),
                       [&name](const QString& part) { return name.contains(part); });
}

void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

std::function<void(const QString&)> shooter(QWidget& root, const QString& folder, const Look& look,
                                            const Size& size, int settleMs) {
    // The window is held by reference and must outlive the returned function; the names are
    // copied.
    return
        [&root, folder, lookName = look.name, sizeName = size.name, settleMs](const QString& name) {
            settle(settleMs);
            save(root, QStringLiteral("%1/%2-%3-%4.png").arg(folder, name, lookName, sizeName));
        };
}

void save(QWidget& window, const QString& file) {
    if (liveSwitch) {
        // Light comes first so that setting liveMode is a real change.
        liveSwitch->setMode(ThemeMode::light);
        settle(100);
        liveSwitch->setMode(liveMode);
        settle(100);
    }
    // A picture left out takes its time all the same: the steps after it
    // count on the loads it waited for.
    if (!wanted(file))
        return;
    window.grab().save(file);
    QTextStream(stdout) << file << "\n";
}

void saveOver(QWidget& window, QWidget& dialog, const QString& file) {
    if (!wanted(file))
        return;
    QPixmap picture = window.grab();
    const QPixmap panel = dialog.grab();
    {
        // The panel is centred, but never starts above the window: heights 400 and 500 give -50,
        // raised to 0.
        QPainter painter(&picture);
        const QRect place(QPoint(), panel.deviceIndependentSize().toSize());
        painter.drawPixmap(
            QRect(place).translated(
                picture.deviceIndependentSize().toSize().width() / 2 - place.width() / 2,
                std::max(0, picture.deviceIndependentSize().toSize().height() / 2 -
                                place.height() / 2)),
            panel);
    }
    picture.save(file);
    QTextStream(stdout) << file << "\n";
}
