#pragma once

#include <QWidget>

class Router;

// The page of a location no route matches: its title, the routing error and
// a "Home" button back to "/", where the splash screen decides again.
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    NotFoundPage(Router& router, const QString& error, QWidget* parent = nullptr);
};
