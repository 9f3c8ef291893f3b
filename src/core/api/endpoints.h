#pragma once

#include "core/data/refusals.h"

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>

// A request that would name a record by an identifier no path can carry
// (empty, "." or ".."): it is refused before anything is written or sent.
class UnaddressableRecord : public RefusedError {
public:
    UnaddressableRecord();
};

// The tenant server's base address and the one builder of request paths.
// Every path that names a record is built from its segments by path(): each
// segment is percent-encoded as one segment, so that an identifier never
// reaches another path.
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

    // "/a/b/c" from {"a", "b", "c"}: every segment holds its text unchanged
    // once decoded (every character but letters, digits, "-", "_" and "~" is
    // percent-encoded, "/", "?", "#", "%" and the dots too). None when a
    // segment cannot stand as one: an empty one, and "." or "..", which the
    // address reads as a step to another path however encoded ("%2E" is a
    // dot). Such a request is never sent.
    static std::optional<QString> path(std::initializer_list<QStringView> segments);
    // path(), throwing UnaddressableRecord in place of none.
    static QString requiredPath(std::initializer_list<QStringView> segments);

    // Whether an identifier can name a record as a path segment.
    static bool isPathIdentifier(QStringView id);

    static QString accountStatement(const QString& id);
    static QString contactStatement(const QString& id);
    static QString purchaseReturnApprove(const QString& id);
    static QString purchaseReturnReverse(const QString& id);
    static QString salesReturnApprove(const QString& id);
    static QString salesReturnReverse(const QString& id);
};
