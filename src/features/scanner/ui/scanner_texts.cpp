/*
 * Holds one constant set of texts per language. Each is built on first use and lives until the
 * program ends, so the references handed out stay valid; textsInForce picks the one for current().
 */
#include "features/scanner/ui/scanner_texts.h"

#include "core/l10n/language_texts.h"

const ScannerTexts& ScannerTexts::english() {
    static const ScannerTexts texts{
        .barcodeScanner = "Barcode Scanner",
        .cameraNotSupported = "Camera scanner is not supported on this platform",
    };
    return texts;
}

const ScannerTexts& ScannerTexts::arabic() {
    static const ScannerTexts texts{
        .barcodeScanner = QString::fromUtf8("ماسح الباركود"),
        .cameraNotSupported = QString::fromUtf8("Camera scanner is not supported on this platform"),
    };
    return texts;
}

const ScannerTexts& ScannerTexts::current() {
    return textsInForce<ScannerTexts>();
}
