#include "core/api/endpoints.h"

#include <QUrl>

QString Endpoints::tenantBase(const QString& tenantDomain) {
    return QStringLiteral("https://") + tenantDomain + QStringLiteral("/api/v1");
}

QString Endpoints::centralBase(const QString& serviceDomain) {
    return QStringLiteral("https://") + serviceDomain + QStringLiteral("/api/central");
}

QString Endpoints::pathSegment(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id, {}, "."));
}

bool Endpoints::isPathIdentifier(const QString& id) {
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..");
}

QString Endpoints::accountStatement(const QString& id) {
    return QStringLiteral("/accounts/") + pathSegment(id) + QStringLiteral("/statement");
}

QString Endpoints::contactStatement(const QString& id) {
    return QStringLiteral("/contacts/") + pathSegment(id) + QStringLiteral("/statement");
}

QString Endpoints::purchaseReturnApprove(const QString& id) {
    return QStringLiteral("/purchase-returns/") + pathSegment(id) + QStringLiteral("/approve");
}

QString Endpoints::purchaseReturnReverse(const QString& id) {
    return QStringLiteral("/purchase-returns/") + pathSegment(id) + QStringLiteral("/reverse");
}

QString Endpoints::salesReturnApprove(const QString& id) {
    return QStringLiteral("/sales-returns/") + pathSegment(id) + QStringLiteral("/approve");
}

QString Endpoints::salesReturnReverse(const QString& id) {
    return QStringLiteral("/sales-returns/") + pathSegment(id) + QStringLiteral("/reverse");
}
