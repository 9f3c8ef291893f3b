/*
 * Keeps navigation as two parallel lists, locations and their extras, and announces each change of
 * them by a signal. The named variants first build a location, then hand it to go(), push() or
 * replace(); the screen is made separately, by buildScreen() from the registered factories.
 * Neither list is ever empty: the constructor seeds both with one entry, go() leaves one, and
 * pop() stops at the last, which is what lets currentLocation() call last() unchecked.
 */
#include "shared/router/router.h"
#include "core/utils/log_categories.h"

#include <QDebug>

Router::Router(QObject* parent)
    : QObject(parent)
    , m_stack{QStringLiteral("/")}
    , m_extras{QVariant()} {}

void Router::registerScreen(const QString& routeName, ScreenFactory factory) {
    if (!findRoute(routeName)) {
        qCWarning(lcUi).noquote() << "Router: no route named" << routeName;
        return;
    }
    // A second factory for the same route takes the place of the first, as insert() overwrites.
    m_factories.insert(routeName, std::move(factory));
}

void Router::setAccessCheck(std::function<bool(const RouteDefinition&)> allowed) {
    m_allowed = std::move(allowed);
}

void Router::recheckAccess() {
    // Counts the pages from the bottom up to the first refused one; a location matching no route
    // counts as kept. With three pages and the second refused, kept ends at 1 and two pops follow,
    // each emitting popped().
    qsizetype kept = 0;
    while (kept < m_stack.size()) {
        const auto match = matchLocation(m_stack[kept]);
        if (match && !allows(*match))
            break;
        ++kept;
    }
    if (kept == 0) {
        qCInfo(lcUi).noquote() << "Router: the signed-in role may not keep" << m_stack.first();
        goHome();
    } else {
        while (m_stack.size() > kept)
            pop();
    }
    emit accessChanged();
}

void Router::setHome(std::function<QString()> home) {
    m_home = std::move(home);
}

QString Router::home() const {
    return m_home ? m_home() : QStringLiteral("/dashboard");
}

bool Router::allows(const RouteMatch& match) const {
    // Open when no check is set or the match carries no route. The order of the tests matters:
    // calling an empty std::function would throw, and the last test dereferences the route.
    return !m_allowed || !match.route || m_allowed(*match.route);
}

bool Router::hasScreen(const QString& location) const {
    const auto match = matchLocation(location);
    return match && m_factories.contains(match->name()) && allows(*match);
}

QWidget* Router::buildScreen(const RouteMatch& match) const {
    if (!allows(match)) {
        qCInfo(lcUi).noquote() << "Router: the signed-in role may not open" << match.name();
        return nullptr;
    }
    const auto factory = m_factories.constFind(match.name());
    return factory == m_factories.constEnd() ? nullptr : (*factory)(match);
}

QString Router::currentLocation() const {
    return m_stack.last();
}

QString Router::currentPath() const {
    const QString location = currentLocation();
    const qsizetype query = location.indexOf(u'?');
    // For "/orders?page=2" this gives "/orders"; without a '?' the location comes back whole.
    return query < 0 ? location : location.left(query);
}

void Router::go(const QString& location, const QVariant& extra) {
    m_stack = {location};
    m_extras = {extra};
    emit wentTo(location);
}

namespace {

// The named route's location, or empty (and a warning logged) when it has none.
QString namedLocation(const QString& name, const QHash<QString, QString>& params,
                      const QUrlQuery& query) {
    const QString location = locationFor(name, params, query);
    if (location.isEmpty())
        qCWarning(lcUi).noquote() << "Router: cannot build a location for" << name;
    return location;
}

} // namespace

void Router::goNamed(const QString& name, const QHash<QString, QString>& params,
                     const QUrlQuery& query, const QVariant& extra) {
    const QString location = namedLocation(name, params, query);
    if (!location.isEmpty())
        go(location, extra);
}

void Router::push(const QString& location, const QVariant& extra) {
    m_stack.append(location);
    m_extras.append(extra);
    emit pushed(location);
}

void Router::pushNamed(const QString& name, const QHash<QString, QString>& params,
                       const QUrlQuery& query, const QVariant& extra) {
    const QString location = locationFor(name, params, query);
    if (!location.isEmpty())
        push(location, extra);
}

void Router::replace(const QString& location, const QVariant& extra) {
    // With a single entry the whole stack is what changes, so listeners get wentTo() and not
    // replaced().
    if (m_stack.size() <= 1)
        return go(location, extra);
    m_stack.last() = location;
    m_extras.last() = extra;
    emit replaced(location);
}

void Router::replaceNamed(const QString& name, const QHash<QString, QString>& params,
                          const QUrlQuery& query, const QVariant& extra) {
    const QString location = namedLocation(name, params, query);
    if (!location.isEmpty())
        replace(location, extra);
}

void Router::pop() {
    if (m_stack.size() <= 1)
        return;
    m_stack.removeLast();
    m_extras.removeLast();
    emit popped();
}
