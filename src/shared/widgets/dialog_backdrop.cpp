/*
 * Dims the window behind a modal dialog from an event filter on the application. A Show event
 * makes a backdrop as a child of the dialog's window, and the backdrop then filters both window
 * and dialog to follow the one's size and leave with the other. Both filters return false, so the
 * watched objects still get their events.
 */
#include "shared/widgets/dialog_backdrop.h"

#include "shared/theme/shell_colors.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>

namespace {

// Puts a shade behind each modal dialog as it is shown.
class DialogWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show)
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->parentWidget())
            return false;
        if (!dialog->isModal() && dialog->windowModality() == Qt::NonModal)
            return false;
        QWidget* window = dialog->parentWidget()->window();
        // A second dialog over a window that has a shade adds no other, so the dimming does not
        // double.
        if (window && window->isVisible() && !DialogBackdrop::of(window))
            new DialogBackdrop(dialog, window);
        return false;
    }
};

} // namespace

void DialogBackdrop::install(QApplication& app) {
    // The watcher belongs to the application; the QPointer clears itself when that deletes it.
    static QPointer<DialogWatcher> watcher;
    if (watcher)
        return;
    watcher = new DialogWatcher(&app);
    app.installEventFilter(watcher);
}

DialogBackdrop* DialogBackdrop::of(const QWidget* window) {
    // Direct children only, so a shade inside a child dialog is not taken for this window's own.
    return window ? window->findChild<DialogBackdrop*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

DialogBackdrop::DialogBackdrop(QDialog* dialog, QWidget* window)
    : QWidget(window)
    , m_dialog(dialog) {
    setObjectName(QStringLiteral("dialogBackdrop"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    window->installEventFilter(this);
    dialog->installEventFilter(this);
    connect(dialog, &QObject::destroyed, this, &QObject::deleteLater);
    raise();
    // A child added to a window already visible stays hidden until shown.
    show();
}

bool DialogBackdrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    } else if (watched == parent() && event->type() == QEvent::ChildAdded) {
        // A message bar or sheet shown meanwhile stays under the shade.
        raise();
    } else if (watched == m_dialog && event->type() == QEvent::Hide) {
        hide();
        // Deletion waits for the event loop, as this object is still handling the event.
        deleteLater();
    }
    return false;
}

void DialogBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ShellColors::current().scrim);
}
