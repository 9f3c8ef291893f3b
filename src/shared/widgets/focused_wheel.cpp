#include "shared/widgets/focused_wheel.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QScrollBar>

namespace {

// The fields whose value the wheel steps. A scroll bar is a slider too, but
// the wheel is what moves it: it is left alone.
bool stepsUnderTheWheel(const QObject* object) {
    if (qobject_cast<const QAbstractSpinBox*>(object) || qobject_cast<const QComboBox*>(object))
        return true;
    return qobject_cast<const QAbstractSlider*>(object) && !qobject_cast<const QScrollBar*>(object);
}

// Takes the wheel's share out of a field's focus policy: a spin box or a
// drop-down would otherwise be given the focus by the wheel itself, before
// any filter sees the event, and then step.
void dropWheelFocus(QWidget* field) {
    const Qt::FocusPolicy policy = field->focusPolicy();
    if ((policy & Qt::WheelFocus) == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
}

class FocusedWheel : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            if (stepsUnderTheWheel(watched))
                dropWheelFocus(static_cast<QWidget*>(watched));
            return false;
        }
        if (event->type() != QEvent::Wheel || !stepsUnderTheWheel(watched))
            return false;
        if (static_cast<QWidget*>(watched)->hasFocus())
            return false;
        // Kept from the field and left unaccepted: the application passes
        // the wheel on to the field's parents, up to the scrolling page.
        event->ignore();
        return true;
    }
};

} // namespace

void installFocusedWheel(QApplication& app) {
    static QPointer<FocusedWheel> filter;
    if (filter)
        return;
    filter = new FocusedWheel(&app);
    app.installEventFilter(filter);
    // Fields polished before now are not polished again.
    for (QWidget* widget : QApplication::allWidgets())
        if (stepsUnderTheWheel(widget) && widget->testAttribute(Qt::WA_WState_Polished))
            dropWheelFocus(widget);
}
