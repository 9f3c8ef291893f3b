#include "shared/widgets/message_bar.h"

#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

// The least contrast of a bar's text with its ground.
constexpr double minimumContrast = 3.0;

// Keeps the bar at the bottom centre of its window when the window resizes.
class MessageBarLabel : public QLabel {
public:
    explicit MessageBarLabel(QWidget* window)
        : QLabel(window) {
        setObjectName("messageBar");
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        look::setComponent(this, look::Component::messageBar);
        window->installEventFilter(this);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { deleteLater(); });
    }

    // A coloured bar (a state colour) carries the text colour of filled
    // surfaces, or, on a state colour too light for it (the dark theme's
    // green), the dark of the theme's own bar; the theme's own bar has its
    // own text colour.
    void present(const QString& text, int milliseconds, std::optional<QColor> background) {
        setText(text);
        m_background = std::move(background);
        if (m_background) {
            if (look::contrastRatio(ShellColors::current().onPrimary, *m_background) >=
                minimumContrast) {
                look::setTone(this, look::Tone::onPrimary);
            } else {
                setProperty("ink", QStringLiteral("dark"));
                look::repolish(this);
            }
        }
        place();
        raise();
        QLabel::show();
        m_timer.start(milliseconds);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 8, 8);
            painter.fillPath(path, m_background.value_or(ShellColors::current().messageBar));
        }
        QLabel::paintEvent(event);
    }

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
    std::optional<QColor> m_background;
};

} // namespace

void MessageBar::show(QWidget* anyWidgetOfWindow, const QString& text, int milliseconds,
                      std::optional<QColor> background) {
    QWidget* window = anyWidgetOfWindow->window();
    if (auto* old = window->findChild<QLabel*>("messageBar", Qt::FindDirectChildrenOnly))
        delete old;
    auto* bar = new MessageBarLabel(window);
    bar->present(text, milliseconds, std::move(background));
}

QString MessageBar::currentText(QWidget* anyWidgetOfWindow) {
    QWidget* window = anyWidgetOfWindow->window();
    const auto* bar = window->findChild<QLabel*>("messageBar", Qt::FindDirectChildrenOnly);
    return bar ? bar->text() : QString();
}
