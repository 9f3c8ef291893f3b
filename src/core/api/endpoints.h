#pragma once

#include <QString>

// The tenant server's base address and the paths that carry a record's
// server identifier. Identifiers are percent-encoded as one path segment, so
// that an identifier can never reach another path.
class Endpoints {
public:
    static inline const QString login = QStringLiteral("/login");
    static inline const QString profile = QStringLiteral("/profile");
    static inline const QString refreshToken = QStringLiteral("/refresh-token");
    static inline const QString config = QStringLiteral("/config");
    static inline const QString centralRegister = QStringLiteral("/register");
    static inline const QString centralCheckSubdomain = QStringLiteral("/check-subdomain");

    static QString tenantBase(const QString& tenantDomain);
    static QString centralBase(const QString& serviceDomain);

    static QString accountStatement(const QString& id);
    static QString contactStatement(const QString& id);
    static QString purchaseReturnApprove(const QString& id);
    static QString purchaseReturnReverse(const QString& id);
    static QString salesReturnApprove(const QString& id);
    static QString salesReturnReverse(const QString& id);

    // One path segment holding the text unchanged once decoded: every
    // character but letters, digits, "-", "_" and "~" is percent-encoded,
    // the dots too.
    static QString pathSegment(const QString& id);
    // Whether an identifier can name a record in a path. An empty one leaves
    // an empty segment, and "." or ".." a dot segment however encoded (the
    // address reads "%2E" as a dot), which steps to another path: callers
    // send nothing for such an id.
    static bool isPathIdentifier(const QString& id);
};
