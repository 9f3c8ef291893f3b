/*
 * Reads the About links from the preferences, with a default for each missing one, and builds page
 * addresses under the web site.
 */
#include "features/settings/providers/about_links.h"

#include "core/utils/preferences.h"

AboutLinks AboutLinks::read(const Preferences& preferences) {
    return AboutLinks{
        .website = preferences.text(websiteKey).value_or(defaultWebsite),
        .supportEmail = preferences.text(supportEmailKey).value_or(defaultSupportEmail),
    };
}

QUrl AboutLinks::page(const QString& path) const {
    QUrl url(website);
    QString base = url.path();
    // Leaves a single slash at the join: a site path "/shop/" with "/privacy" gives
    // "/shop/privacy".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}
