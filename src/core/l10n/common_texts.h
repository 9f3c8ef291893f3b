#pragma once

#include <QString>

// Texts shared by the forms of every area.
struct CommonTexts {
    // The refusal of a number the shared parser cannot read.
    QString enterValidNumber;
    // The refusal of a required field left blank.
    QString fieldRequired;
    // A figure a writer refuses, "%1" its field's name: not a number or
    // beyond the bound kept, below zero, not above zero.
    QString figureOutOfRange;
    QString figureNegative;
    QString figureNotAboveZero;
    // The button that runs a failed read again.
    QString retry;
    // A form's save button.
    QString save;
    // The word before a failure's own text: "Error: <text>".
    QString error;
    // A record whose last change is still on its way to the server.
    QString beingSynced;
    // A record whose server id cannot be carried in a request's path.
    QString notAddressable;

    QString errorLine(const QString& detail) const;

    static const CommonTexts& english();
    static const CommonTexts& arabic();
    // Arabic while the language in force (the default QLocale's) is Arabic.
    static const CommonTexts& current();
};
