#pragma once

#include <QDate>
#include <QWidget>

#include <optional>

// Picks one day between 1 January 2020 and `today`, `current` preselected.
namespace AsOfDialog {
std::optional<QDate> pick(QWidget* parent, const QDate& current, const QDate& today);
}
