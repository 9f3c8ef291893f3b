#pragma once

#include "features/finance/data/currency_item.h"
#include "features/finance/providers/form_checks.h"

#include <QString>

#include <optional>

// The currency sheet's fields and checks, without widgets. A new currency's
// code is 2 to 4 characters (a stored one's cannot change); the name and
// symbol are required; the rate, unless the currency is the base, reads as a
// number above 0 within the money bound; the decimal places are 0 to 4.
namespace currency_form {

struct Fields {
    QString code{};
    QString name{};
    QString nameAr{};
    QString symbol{};
    QString rate{};
    QString places{};
};

// What the sheet shows first: a stored currency's values (its rate to two
// decimals), or a new currency's two decimal places.
Fields shown(const std::optional<CurrencyItem>& currency);

using form_checks::FieldError;

// What the save writes.
struct Record {
    QString code{};
    QString name{};
    std::optional<QString> nameAr{};
    QString symbol{};
    // A new currency's rate; for a stored one, a new rate to record, none
    // when the rate stays (untouched, equal, or the base's).
    std::optional<double> rate{};
    int places = 2;
};

struct Check {
    std::optional<FieldError> code{};
    std::optional<FieldError> name{};
    std::optional<FieldError> symbol{};
    std::optional<FieldError> rate{};
    std::optional<FieldError> places{};
    // What the save writes when every field passes.
    std::optional<Record> record{};
};
// `stored` is the currency edited (none for a new one), `opened` the fields
// as the sheet showed them first, `typed` as they are now. A rate text left
// as shown keeps the stored rate (3.6725 shows as 3.67).
Check check(const std::optional<CurrencyItem>& stored, const Fields& opened, const Fields& typed);

} // namespace currency_form
