#pragma once

#include <QFrame>

// A frame that reports a left click released inside it as tapped() (tiles,
// option rows). A disabled frame reports nothing.
class TapFrame : public QFrame {
    Q_OBJECT
public:
    explicit TapFrame(QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
