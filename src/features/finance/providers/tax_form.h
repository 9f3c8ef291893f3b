#pragma once

#include "features/finance/data/tax_repository.h"
#include "features/finance/providers/form_checks.h"

#include <QString>

#include <optional>

// The tax sheet's fields and checks, without widgets: the name is required
// and the rate reads as a percent from 0 to 100. A stored tax's rate left as
// shown keeps the stored one (7.125 shows as 7.13).
namespace tax_form {

struct Fields {
    QString name{};
    QString nameAr{};
    QString rate{};
    TaxType type = TaxType::exclusive;
    QString description{};
    bool isDefault = false;
};

// What the sheet shows first: a stored tax's values (its rate to two
// decimals), or a new exclusive tax's empty fields.
Fields shown(const std::optional<TaxConfig>& tax);

using form_checks::FieldError;

struct Check {
    std::optional<FieldError> name{};
    std::optional<FieldError> rate{};
    // What the save writes when every field passes.
    std::optional<TaxInput> record{};
};
// `stored` is the tax edited (none for a new one), `opened` the fields as the
// sheet showed them first, `typed` as they are now.
Check check(const std::optional<TaxConfig>& stored, const Fields& opened, const Fields& typed);

} // namespace tax_form
