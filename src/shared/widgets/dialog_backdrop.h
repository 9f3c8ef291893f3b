#pragma once

#include <QPointer>
#include <QWidget>

class QApplication;
class QDialog;

// The shade behind a modal dialog: while a dialog that blocks its window is
// shown, that window is dimmed in the theme's scrim by a child covering it,
// so the dialog reads as a framed panel over the page it belongs to. One
// watcher on the application does it for every dialog; the shade goes with
// the dialog (hidden, closed or deleted).
class DialogBackdrop : public QWidget {
    Q_OBJECT

public:
    // Watches the application's dialogs from now on (once, however often called).
    static void install(QApplication& app);
    // The shade over `window` while one of its dialogs is open, else null.
    static DialogBackdrop* of(const QWidget* window);

    DialogBackdrop(QDialog* dialog, QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Held as an object: it is compared with the watched object also while
    // the dialog is being destroyed, when it is no longer a QDialog.
    QPointer<QObject> m_dialog;
};
