#pragma once

class QObject;
class QValidator;

// What a field for a number without a sign accepts while it is typed: digits,
// Arabic-Indic and Extended Arabic-Indic ones included, and, with `decimals`,
// one decimal separator ("." or the Arabic one), as parseUserNumber reads
// them. The reader still judges the whole text.
QValidator* unsignedNumberValidator(bool decimals, QObject* parent);
