#pragma once

#include "core/auth/module_permission.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <QVariant>

#include <optional>

// One entry of the route table: a path pattern with ":name" parameters, the
// route's kebab-case name, and whether the navigation shell frames its screen.
struct RouteDefinition {
    QString name;
    QString path;
    bool inShell = true;
};

// Every route of the application in matching order: the first route whose
// pattern matches the whole path wins, so literal segments ("/vouchers/new")
// stand before the parameter routes beside them ("/vouchers/:id").
const QList<RouteDefinition>& routeTable();

// The route table entry with this name, or nothing.
const RouteDefinition* findRoute(const QString& name);

// A location resolved against the route table.
struct RouteMatch {
    const RouteDefinition* route = nullptr;
    QString location;
    QString path;
    QHash<QString, QString> params;
    QUrlQuery query;
    // What the caller handed along (a map of texts, a title); never encoded in
    // the location.
    QVariant extra;

    QString name() const { return route ? route->name : QString(); }
    QString param(const QString& key) const { return params.value(key); }
};

// The match of a location ("/orders/42?x=1"), or nothing for an unknown path.
std::optional<RouteMatch> matchLocation(const QString& location, QVariant extra = {});

// The location of a named route with its path parameters filled in (each one
// percent-encoded as a single segment) and the query appended. Empty when the
// name is unknown or a parameter is missing.
QString locationFor(const QString& name, const QHash<QString, QString>& params = {},
                    const QUrlQuery& query = {});

// The module a role needs to open the route; none for the routes every
// signed-in user may open (the frame's own pages, the More screen, the
// scanner).
std::optional<ModulePermission> routeModule(const QString& routeName);
