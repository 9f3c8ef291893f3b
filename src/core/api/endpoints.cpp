/*
 * Builds the servers' base addresses and the request paths below them. The named record paths at
 * the end all go through requiredPath(), which turns a missing result of path() into a thrown
 * UnaddressableRecord, so a bad identifier stops the caller while the path is still being built.
 * Nothing here keeps state, so calls may come in any order.
 */
#include "core/api/endpoints.h"

#include "core/l10n/common_texts.h"

#include <QUrl>

UnaddressableRecord::UnaddressableRecord()
    : RefusedError("UnaddressableRecord", CommonTexts::current().notAddressable) {}

QString Endpoints::tenantBase(const QString& tenantDomain) {
    return QStringLiteral("https://") + tenantDomain + QStringLiteral("/api/v1");
}

QString Endpoints::centralBase(const QString& serviceDomain) {
    return QStringLiteral("https://") + serviceDomain + QStringLiteral("/api/central");
}

bool Endpoints::isPathIdentifier(QStringView id) {
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..");
}

std::optional<QString> Endpoints::path(std::initializer_list<QStringView> segments) {
    QString joined;
    for (const QStringView segment : segments) {
        if (!isPathIdentifier(segment))
            return std::nullopt;
        // The separator goes in front of each segment, so a path starts with "/" and can be
        // appended to a base address, which ends without one.
        joined += QLatin1Char('/');
        // toPercentEncoding() leaves dots alone unless told otherwise, hence the third argument:
        // "a/1.5" becomes "a%2F1%2E5".
        joined += QString::fromLatin1(QUrl::toPercentEncoding(segment.toString(), {}, "."));
    }
    return joined;
}

QString Endpoints::requiredPath(std::initializer_list<QStringView> segments) {
    std::optional<QString> built = path(segments);
    if (!built)
        throw UnaddressableRecord();
    return *built;
}

QString Endpoints::accountStatement(const QString& id) {
    return requiredPath({u"accounts", id, u"statement"});
}

QString Endpoints::contactStatement(const QString& id) {
    return requiredPath({u"contacts", id, u"statement"});
}

QString Endpoints::purchaseReturnApprove(const QString& id) {
    return requiredPath({u"purchase-returns", id, u"approve"});
}

QString Endpoints::purchaseReturnReverse(const QString& id) {
    return requiredPath({u"purchase-returns", id, u"reverse"});
}

QString Endpoints::salesReturnApprove(const QString& id) {
    return requiredPath({u"sales-returns", id, u"approve"});
}

QString Endpoints::salesReturnReverse(const QString& id) {
    return requiredPath({u"sales-returns", id, u"reverse"});
}
