#pragma once

#include <QWidget>

class QGridLayout;
class Router;
class TapFrame;

// The reports hub: a card per report whose screen exists, three to a row on a
// window at least 600 wide and two otherwise, each pushing its report over
// the hub.
class ReportsScreen : public QWidget {
    Q_OBJECT

public:
    explicit ReportsScreen(Router& router, QWidget* parent = nullptr);

    // The cards shown, in order.
    const QList<TapFrame*>& cards() const { return m_cards; }
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCards();

    Router& m_router;
    QGridLayout* m_grid = nullptr;
    QList<TapFrame*> m_cards;
    int m_columns = 0;
};
