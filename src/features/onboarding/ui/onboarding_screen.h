#pragma once

#include <QWidget>

class Router;
class LButton;
class QLabel;
class QStackedWidget;

// Four pages that introduce the application, then the login screen.
class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int pageCount = 4;

    explicit OnboardingScreen(Router& router, QWidget* parent = nullptr);

    int currentIndex() const;
    void showPage(int index);
    // Next page, or the login screen from the last one.
    void next();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void retranslate();

    Router& m_router;
    QStackedWidget* m_pages;
    QWidget* m_dots;
    LButton* m_skip;
    LButton* m_next;
    int m_pressX = 0;
};
