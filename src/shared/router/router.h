#pragma once

#include "core/router/route_table.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

class QWidget;

// Moves the application between the routes of the route table. Screens join
// by registering a factory under their route name; a route without a factory
// has no screen yet, and menus hide entries that lead to one (hasScreen).
//
// go() replaces the whole stack with one location; push() puts a screen over
// the current one and pop() removes it again; replace() puts a screen in the
// place of the top one, over the same screens, so that it leads back to what
// the replaced one led back to (a form's page opened once it is saved).
class Router : public QObject {
    Q_OBJECT
public:
    using ScreenFactory = std::function<QWidget*(const RouteMatch& match)>;

    explicit Router(QObject* parent = nullptr);

    void registerScreen(const QString& routeName, ScreenFactory factory);
    // Whether the signed-in user may open a route; a route refused has no
    // screen (menus and links hide it, and going there shows the not-found
    // page). Every route is open until one is set.
    void setAccessCheck(std::function<bool(const RouteDefinition&)> allowed);
    // The access check may answer otherwise now (another profile): every open
    // page it refuses is closed with the pages above it, the stack falling
    // back to home() when none stays below; then accessChanged.
    void recheckAccess();
    // The first page the signed-in role may see, where a sign-in lands;
    // "/dashboard" until one is set.
    void setHome(std::function<QString()> home);
    QString home() const;
    void goHome() { go(home()); }
    bool hasScreen(const QString& location) const;
    // The screen for a match; null when its route has no factory.
    QWidget* buildScreen(const RouteMatch& match) const;

    // The location on top, "/" before the first move.
    QString currentLocation() const;
    QString currentPath() const;
    const QList<QString>& stack() const { return m_stack; }
    QVariant currentExtra() const { return m_extras.value(m_stack.size() - 1); }

    void go(const QString& location, const QVariant& extra = {});
    void goNamed(const QString& name, const QHash<QString, QString>& params = {},
                 const QUrlQuery& query = {}, const QVariant& extra = {});
    void push(const QString& location, const QVariant& extra = {});
    void pushNamed(const QString& name, const QHash<QString, QString>& params = {},
                   const QUrlQuery& query = {}, const QVariant& extra = {});
    // The top location swapped for this one; with only one on the stack, go().
    void replace(const QString& location, const QVariant& extra = {});
    void replaceNamed(const QString& name, const QHash<QString, QString>& params = {},
                      const QUrlQuery& query = {}, const QVariant& extra = {});
    // Removes the top screen; does nothing with only one left.
    void pop();

signals:
    // The whole stack was replaced by this location.
    void wentTo(const QString& location);
    void pushed(const QString& location);
    // The top location was swapped for this one; the ones below stay.
    void replaced(const QString& location);
    void popped();
    // What the access check allows may have changed: menus and links that
    // ask hasScreen() ask again.
    void accessChanged();

private:
    bool allows(const RouteMatch& match) const;

    QHash<QString, ScreenFactory> m_factories;
    std::function<bool(const RouteDefinition&)> m_allowed;
    std::function<QString()> m_home;
    QList<QString> m_stack;
    QList<QVariant> m_extras;
};
