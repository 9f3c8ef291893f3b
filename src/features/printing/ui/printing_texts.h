/*
 * Gathers the wording of the print dialog, the print settings screen and print failures into one
 * struct, so callers read a field instead of looking up a key. Static functions hand out instances
 * by constant reference: one for each of the two languages, and current() for code that does not
 * name a language.
 */
#pragma once

#include <QString>

// The English and Arabic texts of printing: the print dialog and the print
// settings screen.
struct PrintTexts {
    QString printOptions;
    QString a4Printer;
    QString thermalPrinter;
    QString searchForPrinters;
    QString printFailed;
    QString noPrinterFound;
    QString skip;
    QString receiptPrinted;
    // Why a print failed.
    QString notConnectedToPrinter;
    QString logoNotImage;
    // %1: the font's file.
    QString fontNotLoaded;
    QString printerNotOpened;
    QString printSettings;
    QString printSettingsSubtitle;
    QString save;
    QString businessLogo;
    QString uploadLogo;
    QString removeLogo;
    QString showLogoOnReceipt;
    QString receiptSettings;
    QString receiptHeader;
    QString receiptHeaderHint;
    QString receiptFooter;
    QString receiptFooterHint;
    QString currencySymbol;
    QString currencySymbolHint;
    QString taxRegNumber;
    QString taxRegNumberHint;
    QString receiptDesign;
    QString showOrderNumber;
    QString showDateTime;
    QString showCustomerName;
    QString showTaxNumber;
    QString showPaymentDetails;
    QString printer;
    QString printerType;
    QString bluetooth;
    QString usb;
    QString network;
    QString paperSize;
    QString paper58;
    QString paper80;
    QString autoPrint;
    QString autoPrintSubtitle;
    QString receiptLanguage;
    QString followApp;
    QString alwaysArabic;
    QString alwaysEnglish;
    QString settingsSaved;
    QString logoUploaded;
    QString logoRemoved;
    QString fileNotImage;
    QString chooseLogo;
    QString imageFiles;

    // A field that a language leaves unset is an empty QString and still compiles, so a text added
    // above needs a value in both languages.
    static const PrintTexts& english();
    static const PrintTexts& arabic();
    static const PrintTexts& current();
};
