#pragma once

#include <QWidget>

class AppContext;
class QGridLayout;
class QLabel;
class LButton;

// Every module without a bottom-bar item, as a grid of tiles the signed-in
// role permits, and a sign-out button under it.
class MoreScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxTileWidth = 160;
    static constexpr int padding = 16;
    static constexpr int gap = 12;

    explicit MoreScreen(AppContext& context, QWidget* parent = nullptr);

    // The smallest number of columns that keeps each tile at most 160 wide.
    static int columnsFor(int width);
    int columnCount() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void confirmSignOut();

    AppContext& m_context;
    QLabel* m_title;
    QWidget* m_grid;
    QGridLayout* m_gridLayout;
    LButton* m_logout;
    int m_columns = 0;
};
