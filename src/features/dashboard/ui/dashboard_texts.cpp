/*
 * Keeps the English and the Arabic wording in two tables, each built on the first call that asks
 * for it and then handed out by reference for the rest of the run, while textsInForce picks
 * between them.
 */
#include "features/dashboard/ui/dashboard_texts.h"

#include "core/l10n/language_texts.h"

const DashboardTexts& DashboardTexts::english() {
    static const DashboardTexts texts{
        .signedInUser = "Signed in as",
        .tenant = "Tenant",
        .syncState = "Sync",
        .comingSoon = "The dashboard's statistics and charts come with a later version.",
    };
    return texts;
}

const DashboardTexts& DashboardTexts::arabic() {
    static const DashboardTexts texts{
        .signedInUser = "المستخدم الحالي",
        .tenant = "النشاط",
        .syncState = "المزامنة",
        .comingSoon = "إحصاءات لوحة التحكم ورسومها البيانية تأتي في إصدار لاحق.",
    };
    return texts;
}

const DashboardTexts& DashboardTexts::current() {
    return textsInForce<DashboardTexts>();
}
