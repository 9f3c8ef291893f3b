#pragma once

#include <QWidget>

#include <functional>

class CurrentUserProfileNotifier;
class QGridLayout;
class QLabel;
class LButton;
class Router;

// Every module without a bottom-bar item, as a grid of tiles the signed-in
// role permits, and a sign-out button under it.
class MoreScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxTileWidth = 160;
    static constexpr int padding = 16;
    static constexpr int gap = 12;

    // What the screen uses.
    struct Services {
        CurrentUserProfileNotifier& profile;
        Router& router;
        // Clears the sign-in and opens the login screen.
        std::function<void()> signOutToLogin;
    };

    explicit MoreScreen(Services services, QWidget* parent = nullptr);

    // The smallest number of columns that keeps each tile at most 160 wide.
    static int columnsFor(int width);
    int columnCount() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void confirmSignOut();

    Services m_services;
    QLabel* m_title;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    LButton* m_logout;
    int m_columns = 0;
};
