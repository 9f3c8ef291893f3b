#include "core/l10n/reading_name.h"

QString nameInReadingLanguage(const QString& name, const std::optional<QString>& nameAr,
                              bool arabic) {
    return arabic && nameAr && !nameAr->trimmed().isEmpty() ? *nameAr : name;
}
