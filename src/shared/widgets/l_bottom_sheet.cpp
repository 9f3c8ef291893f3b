/*
 * Draws a shade over a whole window and a panel at its foot whose height is a share of the
 * window's. Opening, dragging and window resizes go through place, which turns m_share into
 * geometry; the event filter supplies both the resizes and the handle's mouse events. Escape, a
 * press on the shade, a low enough drag and the opener's destruction end in dismiss, which hides
 * the sheet, signals once and defers the deletion.
 */
#include "shared/widgets/l_bottom_sheet.h"

#include "core/utils/log_categories.h"
#include "shared/theme/shell_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int cornerRadius = 16;

// The sheet's surface: the card colour with rounded top corners.
class SheetPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ShellColors& colors = ShellColors::current();
        QPainterPath path;
        const QRectF r = rect();
        // The path runs 16 pixels past the bottom edge, where the widget clips it, so only the top
        // corners look round.
        path.addRoundedRect(r.adjusted(0, 0, 0, cornerRadius), cornerRadius, cornerRadius);
        painter.fillPath(path, colors.background);
    }
};

// The short rounded bar at the top of a sheet.
class DragHandle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ShellColors::current().border);
        const QRectF bar(width() / 2.0 - 20, 10, 40, 4);
        painter.drawRoundedRect(bar, 2, 2);
    }
};

} // namespace

// The sheet is a child of the opener's window, not of the opener, so the shade covers the whole
// window; this is why the opener's destruction has to be watched separately.
LBottomSheet::LBottomSheet(QWidget* anyWidgetOfWindow, Heights heights, int maxWidth)
    : QWidget(anyWidgetOfWindow->window())
    , m_heights(heights)
    , m_maxWidth(maxWidth)
    , m_share(heights.initial) {
    setObjectName(QStringLiteral("bottomSheet"));
    setFocusPolicy(Qt::StrongFocus);
    m_panel = new SheetPanel(this);
    m_panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_handle = new DragHandle(m_panel);
    m_handle->setFixedHeight(22);
    m_handle->setCursor(Qt::SizeVerCursor);
    m_handle->installEventFilter(this);
    column->addWidget(m_handle);
    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    column->addLayout(m_content, 1);
    parentWidget()->installEventFilter(this);
    // A sheet belongs to the screen it was opened from, and closes with it.
    // Its receivers are dropped first: the screen is being destroyed, and a
    // handler of `closed` that writes into it would write into a torn-down
    // object.
    connect(anyWidgetOfWindow, &QObject::destroyed, this, [this] {
        disconnect(this, &LBottomSheet::closed, nullptr, nullptr);
        dismiss();
    });
    // Without an explicit hide, a sheet built before its window is shown would appear together
    // with it.
    hide();
}

void LBottomSheet::padContent() {
    m_content->setContentsMargins(16, 4, 16, 16);
    m_content->setSpacing(8);
}

void LBottomSheet::open() {
    place();
    show();
    raise();
    // Escape reaches keyPressEvent only while the focus is in the sheet.
    setFocus();
}

void LBottomSheet::dismiss() {
    if (m_closing)
        return;
    // Set before the signal, so a receiver that calls dismiss again returns at once.
    m_closing = true;
    qCDebug(lcUi) << "LBottomSheet: closed";
    hide();
    emit closed();
    deleteLater();
}

// In a 1000 by 800 window, with a share of 0.85 and a width limit of 720, the panel is 720 by 680
// at x 140, y 120, unless the content changes the height.
void LBottomSheet::place() {
    const QWidget* window = parentWidget();
    setGeometry(window->rect());
    const int width = std::min(window->width(), m_maxWidth);
    int height = int(window->height() * m_share);
    if (m_heights.fitContent)
        height = std::min(height, m_panel->sizeHint().height());
    // The panel is not squeezed below its minimum size hint, even during a drag, but the window's
    // height still limits it.
    height = std::max(height, std::min(window->height(), m_panel->minimumSizeHint().height()));
    m_panel->setGeometry((window->width() - width) / 2, window->height() - height, width, height);
}

bool LBottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
        place();
    } else if (watched == m_handle) {
        // The handle gets every other event too (paint, show, hover).
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
            type != QEvent::MouseButtonRelease)
            return QWidget::eventFilter(watched, event);
        const double y = static_cast<QMouseEvent*>(event)->globalPosition().y();
        const int windowHeight = std::max(1, parentWidget()->height());
        if (type == QEvent::MouseButtonPress) {
            m_dragStartY = int(y);
            m_dragStartShare = m_share;
        } else if (type == QEvent::MouseMove) {
            if (m_dragStartY >= 0) {
                const double moved = (y - m_dragStartY) / windowHeight;
                // Dragging 80 pixels down in an 800 pixel window takes 0.1 off the share. The
                // lower bound is 0, not the smallest share, so that the release can recognise a
                // drag meant to close.
                m_share = std::clamp(m_dragStartShare - moved, 0.0, m_heights.largest);
                m_heights.fitContent = false;
                place();
            }
        } else {
            m_dragStartY = -1;
            // There is a margin of 0.1: with a smallest share of 0.5, a release at 0.45 springs
            // back to 0.5 and one at 0.35 closes.
            if (m_share < m_heights.smallest - 0.1) {
                dismiss();
            } else {
                m_share = std::max(m_share, m_heights.smallest);
                place();
            }
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void LBottomSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ShellColors::current().scrim);
}

void LBottomSheet::mousePressEvent(QMouseEvent* event) {
    // Presses that the panel's widgets leave unhandled reach the sheet too, so the position
    // decides.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void LBottomSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}
