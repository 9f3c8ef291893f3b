#pragma once

#include <QWidget>

class QVBoxLayout;

// A sheet that rises from the bottom of a window over a shade, with rounded
// top corners and a drag handle. It opens at a share of the window's height;
// dragging the handle moves it between the smallest and the largest share,
// and dragging it below the smallest closes it, as do Escape and a tap on the
// shade. On a wide window it keeps a readable width, centred. It lives inside
// the window (no window of its own), closes with the widget it was opened
// from (without telling `closed`'s receivers, which may be parts of that
// widget), and deletes itself once closed.
class LBottomSheet : public QWidget {
    Q_OBJECT

public:
    struct Heights {
        double initial = 0.85;
        double smallest = 0.5;
        double largest = 0.95;
        // Grow no higher than the content asks for.
        bool fitContent = false;
    };

    LBottomSheet(QWidget* anyWidgetOfWindow, Heights heights, int maxWidth = 720);

    // Where the sheet's content goes, below the handle.
    QVBoxLayout* contentLayout() const { return m_content; }
    // Gives content that brings no padding of its own the sheets' padding:
    // 16 pixels at the sides and foot, 4 under the handle, 8 between its parts.
    void padContent();
    QWidget* panel() const { return m_panel; }

    // Shows the sheet over its window.
    void open();
    // Closes it (once): `closed` is emitted and the sheet deleted later.
    void dismiss();
    bool isClosing() const { return m_closing; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();

    Heights m_heights;
    int m_maxWidth;
    double m_share;
    QWidget* m_panel;
    QWidget* m_handle;
    QVBoxLayout* m_content;
    int m_dragStartY = -1;
    double m_dragStartShare = 0;
    bool m_closing = false;
};
