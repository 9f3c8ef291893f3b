/*
 * Chooses between a record's two names, in C++ for loaded records and as an SQL expression for
 * queries.
 */
#include "core/l10n/reading_name.h"

QString nameInReadingLanguage(const QString& name, const std::optional<QString>& nameAr,
                              bool arabic) {
    return arabic && nameAr && !nameAr->trimmed().isEmpty() ? *nameAr : name;
}

QString readingNameSql(const QString& alias, bool arabic) {
    if (!arabic)
        return alias + QStringLiteral(".name");
    // NULLIF turns a blank name into NULL, so COALESCE moves on to name. The SQL result is
    // trimmed; the C++ one is returned as stored.
    return QStringLiteral("COALESCE(NULLIF(TRIM(%1.name_ar), ''), %1.name)").arg(alias);
}
