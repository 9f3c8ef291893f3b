#pragma once

#include <QWidget>

class Router;
class TapFrame;

// The purchasing hub: a card for each purchasing area whose screen exists,
// each pushing its route over the hub.
class PurchaseHubScreen : public QWidget {
    Q_OBJECT

public:
    explicit PurchaseHubScreen(Router& router, QWidget* parent = nullptr);

    // The entries shown, top to bottom.
    const QList<TapFrame*>& entries() const { return m_entries; }

private:
    Router& m_router;
    QList<TapFrame*> m_entries;
};
