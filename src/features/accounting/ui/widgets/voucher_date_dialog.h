#pragma once

#include <QDate>

#include <functional>

class QWidget;

// Opens the dialog that picks a voucher's date over `parent`: "Voucher Date"
// above a calendar from the first day of 2020 to a year from today, on
// `current`. A day clicked or chosen with the keyboard closes it and is handed
// to `picked`; closing it otherwise leaves the date as it was.
void openVoucherDateDialog(QWidget* parent, QDate current, std::function<void(QDate)> picked);
