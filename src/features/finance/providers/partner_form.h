#pragma once

#include "features/finance/data/partner_repository.h"
#include "features/finance/providers/form_checks.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The partner sheet's fields and checks, without widgets. The name is
// required; the contribution reads as a number above 0 within the money
// bound and the share as a percent above 0 up to 100. A stored partner's
// figure left as shown keeps the stored one (1,234.56 shows as 1235), and
// the join date is written only once one is picked.
namespace partner_form {

struct Fields {
    QString name{};
    QString nameAr{};
    QString capital{};
    QString share{};
    QDateTime joinDate{};
    // Whether a date was picked since the sheet opened.
    bool datePicked = false;
    QString phone{};
    QString email{};
    QString notes{};
};

// What the sheet shows first: a stored partner's values, or a new partner
// joining `now`.
Fields shown(const std::optional<Partner>& partner, const QDateTime& now);

using form_checks::FieldError;

struct Check {
    std::optional<FieldError> name{};
    std::optional<FieldError> capital{};
    std::optional<FieldError> share{};
    // What the save writes when every field passes.
    std::optional<PartnerInput> record{};
};
// `stored` is the partner edited (none for a new one), `opened` the fields
// as the sheet showed them first, `typed` as they are now.
Check check(const std::optional<Partner>& stored, const Fields& opened, const Fields& typed);

} // namespace partner_form
