#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// The name of a record in the reading language: in Arabic its Arabic name
// when it has one that is not blank, otherwise (and in English) its name.
QString nameInReadingLanguage(const QString& name, const std::optional<QString>& nameAr,
                              bool arabic);

// The same for any record with `name` and `nameAr`.
template <class Record> QString readingName(const Record& record, bool arabic) {
    return nameInReadingLanguage(record.name, record.nameAr, arabic);
}

// Whether names are read in Arabic now: the language in force reads right to left.
inline bool readingArabic() {
    return QLocale().textDirection() == Qt::RightToLeft;
}

template <class Record> QString readingName(const Record& record) {
    return readingName(record, readingArabic());
}

// The same in SQL, over the `name` and `name_ar` columns of the table that
// `alias` names (a fixed alias of the statement's own, never outside text).
QString readingNameSql(const QString& alias, bool arabic = readingArabic());
