#pragma once

#include <QString>

// The English and Arabic texts of the barcode scanner screen.
struct ScannerTexts {
    QString barcodeScanner;
    // The same in both languages.
    QString cameraNotSupported;

    static const ScannerTexts& english();
    static const ScannerTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const ScannerTexts& current();
};
