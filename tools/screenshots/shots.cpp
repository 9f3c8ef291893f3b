#include "shots.h"

#include <QEventLoop>
#include <QTextStream>
#include <QTimer>

ThemeModeNotifier* liveSwitch = nullptr;
ThemeMode liveMode = ThemeMode::dark;

void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

std::function<void(const QString&)> shooter(QWidget& root, const QString& folder, const Look& look,
                                            const Size& size, int settleMs) {
    return
        [&root, folder, lookName = look.name, sizeName = size.name, settleMs](const QString& name) {
            settle(settleMs);
            save(root, QStringLiteral("%1/%2-%3-%4.png").arg(folder, name, lookName, sizeName));
        };
}

void save(QWidget& window, const QString& file) {
    if (liveSwitch) {
        liveSwitch->setMode(ThemeMode::light);
        settle(100);
        liveSwitch->setMode(liveMode);
        settle(100);
    }
    window.grab().save(file);
    QTextStream(stdout) << file << "\n";
}
