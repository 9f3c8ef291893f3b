/*
 * Each language's set is built once, on first use, and handed out by reference; the default
 * QLocale decides which one callers get.
 */
#include "features/orders/ui/order_texts.h"

#include <QLocale>

const OrderTexts& OrderTexts::english() {
    static const OrderTexts texts{
        .pending = QStringLiteral("Pending"),
        .confirmed = QStringLiteral("Confirmed"),
        .processing = QStringLiteral("Processing"),
        .delivered = QStringLiteral("Delivered"),
        .completed = QStringLiteral("Completed"),
        .cancelled = QStringLiteral("Cancelled"),
        .refund = QStringLiteral("Refund"),
    };
    return texts;
}

const OrderTexts& OrderTexts::arabic() {
    static const OrderTexts texts{
        .pending = QStringLiteral("قيد الانتظار"),
        .confirmed = QStringLiteral("مؤكد"),
        .processing = QStringLiteral("قيد المعالجة"),
        .delivered = QStringLiteral("تم التسليم"),
        .completed = QStringLiteral("مكتمل"),
        .cancelled = QStringLiteral("ملغي"),
        .refund = QStringLiteral("استرجاع"),
    };
    return texts;
}

// The locale is read on each call, so a changed default shows at the next call. Any language but
// Arabic, French for example, gets English.
const OrderTexts& OrderTexts::current() {
    return QLocale().language() == QLocale::Arabic ? arabic() : english();
}
