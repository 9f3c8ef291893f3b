#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// How dates and amounts look: amounts the same in both languages, dates in
// the digits of the language in force.
class Formatters {
public:
    // The base currency's symbol as it stands now (BaseCurrencySymbol).
    static QString baseCurrencySymbol();
    // The base currency's digits as they stand now (BaseCurrencySymbol).
    static int basePlaces();

    // "yyyy/MM/dd": in Arabic with the Saudi Arabic locale data (Arabic-Indic
    // digits), in English with the digits 0 to 9.
    static QString date(const QDateTime& value);
    // "yyyy/MM/dd HH:mm", with the digits of `date`, in the reading direction
    // of the language in force.
    static QString dateTime(const QDateTime& value);
    static QString dateTime(const QDateTime& value, Qt::LayoutDirection reading);
    // US English style: thousands commas, exactly `decimals` digits (the base
    // currency's unless given) rounded half away from zero, the symbol right
    // before the digits, minus first; a value too large to hold its digits,
    // or not a number, shows a dash.
    static QString amount(double amount, int decimals = basePlaces(),
                          const std::optional<QString>& symbol = std::nullopt);
    // An amount of the base currency: its digits and its symbol.
    static QString baseAmount(double amount);
    // The prefix, then the amount in millions ("M") or thousands ("K") with
    // one decimal, or rounded to a whole number below a thousand.
    static QString compactAmount(const QString& prefix, double amount);
    // "#" and a document's number; in a right-to-left language as one
    // left-to-right piece, so the sign stands before the number in an Arabic
    // line whether the number starts with a digit or a letter.
    static QString numberSign(const QString& number);
};

// An amount with exactly `places` decimals (the base currency's unless
// given) rounded half away from zero, as Formatters::amount rounds, without
// grouping or symbol ("-1234.50"): the form typed amounts are shown in.
QString plainAmountText(double amount, int places = Formatters::basePlaces());
