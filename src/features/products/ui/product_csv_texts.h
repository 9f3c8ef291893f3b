#pragma once

#include "core/l10n/counted_text.h"

#include <QString>

// The English and Arabic texts of the product import and export screens.
struct ProductCsvTexts {
    QString importProducts;
    QString templateAction;
    // "Template: <path>" once the template is written.
    QString templateWritten;
    QString chooseCsvFile;
    QString fileSelected;
    // "Importing...  42%".
    QString importingProgress;
    // "Error: <text>".
    QString errorLine;
    QString importResult;
    CountedText importedCount;
    CountedText errorCount;
    QString errorsTitle;
    QString rowHeader;
    QString fieldHeader;
    QString errorHeader;
    QString fieldRequired;
    QString invalidNumber;
    QString invalidDiscountType;
    // "... +12": the errors beyond those listed.
    QString moreErrors;
    QString exportProducts;
    QString exportAsCsv;
    QString csvDescription;
    QString noProductsToExport;
    QString exportCompleted;
    CountedText exportedCount;
    QString shareFile;
    // The title of the dialog that keeps a copy of a written file.
    QString productsExport;

    static const ProductCsvTexts& english();
    static const ProductCsvTexts& arabic();
    static const ProductCsvTexts& current();

    // A message of an import error as the table shows it: the three keys
    // translated, any other text as it is.
    QString errorMessage(const QString& message) const;
};
