#pragma once

#include "features/finance/providers/form_checks.h"

#include <QString>

#include <optional>

// The message a finance sheet's field shows for its refusal: the shared
// "This field is required", or the field's own text for a figure it does not
// take (`invalid`) or a salvage value above the price (`abovePrice`); none
// when the field passes.
std::optional<QString> fieldMessage(std::optional<form_checks::FieldError> error,
                                    const QString& invalid = {}, const QString& abovePrice = {});
