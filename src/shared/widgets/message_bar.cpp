#include "shared/widgets/message_bar.h"

#include "shared/theme/shell_colors.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

namespace {

// Keeps the bar at the bottom centre of its window when the window resizes.
class MessageBarLabel : public QLabel {
public:
    explicit MessageBarLabel(QWidget* window)
        : QLabel(window) {
        setObjectName("messageBar");
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        window->installEventFilter(this);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { deleteLater(); });
    }

    void present(const QString& text, int milliseconds, const QColor& background,
                 const QColor& foreground) {
        setText(text);
        setStyleSheet(QStringLiteral("QLabel#messageBar { background: %1; color: %2; "
                                     "border-radius: 8px; padding: 12px 16px; }")
                          .arg(background.name(), foreground.name()));
        place();
        raise();
        QLabel::show();
        m_timer.start(milliseconds);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            place();
        return QLabel::eventFilter(watched, event);
    }

private:
    void place() {
        const QWidget* host = parentWidget();
        const int width = std::min(host->width() - 32, 560);
        setFixedWidth(width);
        adjustSize();
        move((host->width() - width) / 2, host->height() - height() - 24);
    }

    QTimer m_timer;
};

} // namespace

void MessageBar::show(QWidget* anyWidgetOfWindow, const QString& text, int milliseconds,
                      std::optional<QColor> background) {
    QWidget* window = anyWidgetOfWindow->window();
    if (auto* old = window->findChild<QLabel*>("messageBar", Qt::FindDirectChildrenOnly))
        delete old;
    auto* bar = new MessageBarLabel(window);
    const ShellColors& colors = ShellColors::current();
    // A coloured bar (a state colour) carries the text colour of filled
    // surfaces; the theme's own bar has its own.
    bar->present(text, milliseconds, background.value_or(colors.messageBar),
                 background ? colors.onPrimary : colors.onMessageBar);
}

QString MessageBar::currentText(QWidget* anyWidgetOfWindow) {
    QWidget* window = anyWidgetOfWindow->window();
    const auto* bar = window->findChild<QLabel*>("messageBar", Qt::FindDirectChildrenOnly);
    return bar ? bar->text() : QString();
}
