#pragma once

#include "core/theme/colors.h"

#include <QString>

class QLabel;
class QWidget;

// How a return's status shows: "Draft" in amber, "Approved" in green,
// "Reversed" in red; any other status as stored, in slate.
struct ReturnStatusLook {
    QString label;
    Hue hue = Hue::slate;
};

ReturnStatusLook returnStatusLook(const QString& status);

// The status as a pill label in its hue (the detail screens' badge).
QLabel* makeReturnStatusBadge(const QString& status, QWidget* parent);
