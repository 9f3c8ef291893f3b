#pragma once

#include <QString>

// The English and Arabic texts of the accounting area: the voucher statuses'
// names and the messages its screens show for the refusals of the voucher
// operations.
struct AccountingTexts {
    // The voucher statuses.
    QString draft;
    QString approved;
    QString reversed;
    // A draft whose creation is being sent cannot be deleted yet.
    QString voucherBeingSynced;
    // An approval would take a cash account below zero.
    QString cashNegativeBalance;

    static const AccountingTexts& english();
    static const AccountingTexts& arabic();
    static const AccountingTexts& current();
};
