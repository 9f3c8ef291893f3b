#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class MasterSheet;
class QPushButton;

// A date row of a finance sheet: its label, then a button in the look of a
// field showing the date, which opens a calendar from 2000 up to `latest`.
// A day chosen becomes `date` (at midnight), shows on the button and calls
// `chosen`.
struct SheetDateRow {
    QString label;
    QString buttonName;
    QString pickerName;
    std::shared_ptr<QDateTime> date;
    QDate latest;
    std::function<void()> chosen = {};
};
QPushButton* addDateRow(MasterSheet* sheet, const SheetDateRow& row);
