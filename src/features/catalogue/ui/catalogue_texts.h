#pragma once

#include <QString>

// The English and Arabic texts of the category, brand and unit screens.
struct CatalogueTexts {
    QString error;
    QString deleteTitle;
    QString edit;
    QString save;
    QString arabicWord;
    QString success;
    QString add;

    QString categories;
    QString addCategory;
    QString editCategory;
    QString noCategoriesFound;
    QString deleteCategoryQuestion;
    QString hasSubcategories;
    QString categoryName;
    QString parentCategory;
    QString rootCategory;
    QString sortOrder;
    QString cycleRefused;

    QString brands;
    QString addBrand;
    QString editBrand;
    QString noBrandsFound;
    QString brandName;
    QString deleteBrandQuestion;
    QString brandDeleted;

    QString units;
    QString unitConversions;
    QString noUnitsFound;
    QString addUnit;
    QString editUnit;
    QString unitName;
    QString shortName;
    QString deleteUnitQuestion;
    QString unitDeleted;
    QString allowAlternativeUnits;
    QString addConversion;
    QString fromUnit;
    QString toUnit;
    QString conversionFactor;
    QString conversionSaved;
    QString conversionDeleted;
    // A conversion whose creation is being sent cannot be deleted yet.
    QString conversionBeingSent;
    // A conversion names a unit this device does not hold.
    QString unknownUnit;

    // "Error: <text>".
    QString errorLine(const QString& detail) const;
    // "<name> (Arabic)".
    QString arabicLabel(const QString& name) const;

    static const CatalogueTexts& english();
    static const CatalogueTexts& arabic();
    static const CatalogueTexts& current();
};
