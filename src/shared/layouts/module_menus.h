#pragma once

#include "core/auth/module_permission.h"
#include "core/l10n/shell_screen_texts.h"

#include <QList>
#include <QString>

#include <optional>

struct CurrentUserProfile;
class Router;

// One destination of a menu: the path a tap opens, its icon, its label and
// the module a role needs to see it (none: every user).
struct ModuleMenuEntry {
    QString route;
    QString icon;
    QString ShellScreenTexts::*label;
    std::optional<ModulePermission> permission;

    QString labelIn(const ShellScreenTexts& texts) const { return texts.*label; }
};

// The sidebar's 17 items, in order.
const QList<ModuleMenuEntry>& sidebarItems();
// The More screen's 20 modules, in order.
const QList<ModuleMenuEntry>& moreModules();

// The way to the More screen ("/more", its grid icon).
const ModuleMenuEntry& moreScreenEntry();
// Whether the sidebar ends with the way to the More screen: while that screen
// offers the user a module the sidebar lacks (categories, brands, units, the
// returns and stock management are listed only there), or the settings the
// user may open are reached only through it (the sync log and the print
// settings, until the settings screen exists).
bool sidebarOffersMoreScreen(const CurrentUserProfile& profile, const Router& router);

// The entries the user's role permits.
QList<ModuleMenuEntry> permittedEntries(const QList<ModuleMenuEntry>& entries,
                                        const CurrentUserProfile& profile);
// The permitted entries whose screen exists: a menu never leads to a route
// without a screen.
QList<ModuleMenuEntry> visibleEntries(const QList<ModuleMenuEntry>& entries,
                                      const CurrentUserProfile& profile, const Router& router);

// The first page the user's role may see, where a sign-in lands and where the
// open pages fall back to when the role loses theirs: the dashboard, else the
// point of sale, else the sidebar's first entry, else the More screen (which
// needs no module).
QString homeLocation(const CurrentUserProfile& profile, const Router& router);

// The bottom bar's item for a path: 1 orders, 2 accounts, 3 more (every
// module reached through the More screen), -1 for the point of sale (the
// bar's round button stands for it), 0 home for anything else.
int currentNavIndex(const QString& path);

// The text of a count badge: empty for 0, the number up to 99, "99+" above.
QString countBadgeText(int count);
