#pragma once

#include <QString>

// The English and Arabic texts of the order views.
struct OrderTexts {
    QString pending;
    QString confirmed;
    QString processing;
    QString delivered;
    QString completed;
    QString cancelled;
    QString refund;

    static const OrderTexts& english();
    static const OrderTexts& arabic();
    static const OrderTexts& current();
};
