#pragma once

#include <QWidget>

class Router;
class TapFrame;

// The HR hub (route "hr"): cards that open the salary configurations, the
// attendance screen and the payroll runs, each pushed over the hub.
class HrHubScreen : public QWidget {
    Q_OBJECT

public:
    explicit HrHubScreen(Router& router, QWidget* parent = nullptr);

    // The cards, top to bottom.
    const QList<TapFrame*>& entries() const { return m_entries; }

private:
    Router& m_router;
    QList<TapFrame*> m_entries;
};
