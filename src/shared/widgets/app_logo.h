#pragma once

#include <QWidget>

// The application's logo, drawn from its vector image at any size.
class AppLogo : public QWidget {
    Q_OBJECT
public:
    explicit AppLogo(int size, QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRectF& box);

protected:
    void paintEvent(QPaintEvent* event) override;
};
