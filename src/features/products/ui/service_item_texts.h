#pragma once

#include <QString>

// The English and Arabic texts of the service item list and form.
struct ServiceItemTexts {
    QString serviceItems;
    QString search;
    QString noServiceItemsFound;
    QString addServiceItem;
    QString editServiceItem;
    QString serviceName;
    QString serviceNameArabic;
    QString serviceCode;
    QString sellingPrice;
    QString tax;
    QString discount;
    QString description;
    QString save;
    QString serviceItemSaved;
    QString serviceItemDeleted;
    QString deleteTitle;
    QString deleteQuestion;
    QString synced;
    QString notSynced;

    static const ServiceItemTexts& english();
    static const ServiceItemTexts& arabic();
    // The texts of the language in force (the default QLocale's).
    static const ServiceItemTexts& current();
};
