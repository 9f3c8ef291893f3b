/*
 * Turns a failed request into something a shop user can read: classify maps an HTTP status, and
 * for some statuses the answer's text, to a type, a stable code and a message in English and
 * Arabic. extractMessage supplies the server's own words for the 400 and 422 messages, while
 * reasonOf works later, on the error text stored with a change. The remaining methods look names
 * and icons up in two tables that are built on first use and not changed afterwards. Nothing else
 * is kept between calls, so the methods can be called in any order.
 */
#include "core/sync/sync_error_classifier.h"

#include "core/utils/ordered_json.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Takes the code before the two messages, whereas SyncErrorInfo stores it last. The code goes
// through fromLatin1, so it has to stay plain ASCII; the messages are UTF-8 literals.
SyncErrorInfo info(SyncErrorType type, const char* code, const QString& en, const QString& ar) {
    return SyncErrorInfo{type, en, ar, QString::fromLatin1(code)};
}

struct EntityNames {
    QString en;
    QString ar;
    QString icon;
};

// A key missing here is no error: the lookups below fall back to the type's own name or a general
// icon.
const QHash<QString, EntityNames>& entityNames() {
    static const QHash<QString, EntityNames> names = {
        {"order", {"Order", "طلب", "🛒"}},
        {"product", {"Product", "منتج", "📦"}},
        {"contact", {"Contact", "جهة اتصال", "👤"}},
        {"voucher", {"Voucher", "قيد محاسبي", "📄"}},
        {"category", {"Category", "فئة", "📁"}},
        {"brand", {"Brand", "علامة تجارية", "\U0001F3F7\uFE0F"}},
        {"unit", {"Unit", "وحدة", "📏"}},
        {"account", {"Account", "حساب", "💰"}},
        {"purchase_order", {"Purchase Order", "أمر شراء", "\U0001F6CD\uFE0F"}},
        {"stock_take", {"Stock Take", "جرد", "📋"}},
        {"fixed_asset", {"Fixed Asset", "أصل ثابت", "🏢"}},
        {"attendance", {"Attendance", "حضور", "⏰"}},
        {"payroll", {"Payroll", "رواتب", "💵"}},
        {"employee_salary", {"Salary", "راتب", "💵"}},
        {"currency", {"Currency", "عملة", "💱"}},
        {"sales_return", {"Sales Return", "مرتجع مبيعات", "\u21A9\uFE0F"}},
        {"purchase_return", {"Purchase Return", "مرتجع مشتريات", "\u21A9\uFE0F"}},
        {"role", {"Role", "صلاحية", "🔑"}},
        {"unit_conversion", {"Unit Conversion", "تحويل وحدات", "🔄"}},
        {"subscription_type", {"Subscription Plan", "خطة اشتراك", "📋"}},
        {"subscription", {"Subscription", "اشتراك", "📋"}},
        {"subscription_invoice", {"Subscription Invoice", "فاتورة اشتراك", "🧾"}},
        {"stock_adjustment", {"Stock Adjustment", "تعديل مخزون", "📊"}},
    };
    return names;
}

// The first of each pair is English, the second Arabic; operationNameEn and operationNameAr rely
// on that order.
const QHash<QString, QPair<QString, QString>>& operationNames() {
    static const QHash<QString, QPair<QString, QString>> names = {
        {"create", {"Create", "إنشاء"}}, {"update", {"Update", "تعديل"}},
        {"delete", {"Delete", "حذف"}},   {"approve", {"Approve", "اعتماد"}},
        {"cancel", {"Cancel", "إلغاء"}}, {"pull", {"Sync", "مزامنة"}},
    };
    return names;
}

} // namespace

SyncErrorInfo SyncErrorClassifier::classify(int statusCode, const QString& body) {
    using enum SyncErrorType;
    // Statuses whose meaning is known are settled here; the others leave through default and are
    // judged by range below the switch.
    switch (statusCode) {
    case 0:
    case -1:
        return info(fixable, "network_error", "No internet connection", "لا يوجد اتصال بالإنترنت");
    case 408:
    case 504:
        return info(fixable, "timeout", "Request timed out — will retry",
                    "انتهت مهلة الطلب — ستتم المحاولة مجدداً");
    case 502:
    case 503:
        return info(fixable, "server_unavailable", "Server temporarily unavailable",
                    "السيرفر غير متاح مؤقتاً");
    case 429:
        return info(fixable, "rate_limited", "Too many requests — will slow down",
                    "طلبات كثيرة — سنبطئ السرعة");
    // The braces give message a scope of its own; without them the later case labels would jump
    // past its initialization, which C++ does not allow.
    case 400: {
        const auto message = extractMessage(body);
        return info(permanent, "bad_request",
                    "Invalid data: " + message.value_or("check the fields"),
                    "بيانات غير صالحة: " + message.value_or("تحقق من الحقول"));
    }
    case 401:
        return info(permanent, "unauthenticated", "Session expired — please login again",
                    "انتهت الجلسة — الرجاء تسجيل الدخول مجدداً");
    case 403:
        return info(permanent, "forbidden", "Permission denied", "ليس لديك صلاحية");
    case 404:
        return info(permanent, "not_found", "Record not found on server",
                    "السجل غير موجود على السيرفر");
    case 409:
        return info(fixable, "conflict", "Conflict — will pull latest and retry",
                    "تعارض — سيتم سحب الأحدث والمحاولة مجدداً");
    case 422: {
        const auto message = extractMessage(body);
        return info(permanent, "validation_error",
                    "Validation error: " + message.value_or("invalid fields"),
                    "خطأ في التحقق: " + message.value_or("حقول غير صالحة"));
    }
    // A 500 is split by its body: "Lock wait timeout exceeded" becomes "lock wait timeout
    // exceeded" in lower case, matches "lock wait" and is fixable, while a 500 that names neither
    // phrase is permanent.
    case 500: {
        const QString lower = body.toLower();
        if (lower.contains("deadlock") || lower.contains("lock wait"))
            return info(fixable, "deadlock", "Server busy — will retry shortly",
                        "السيرفر مشغول — ستتم المحاولة قريباً");
        return info(permanent, "server_error", "Server error — contact support",
                    "خطأ في السيرفر — تواصل مع الدعم");
    }
    default:
        break;
    }
    // 502, 503 and 504 have returned above, so this takes the rest of the range: 501 or 507 is
    // fixable, while 418 goes on to the unknown case and is permanent with its number in the text.
    if (statusCode > 500)
        return info(fixable, "server_error_unknown", "Server error — will retry",
                    "خطأ في السيرفر — ستتم المحاولة");
    const QString status = QString::number(statusCode);
    return info(permanent, "unknown", "Unknown error (" + status + ")",
                "خطأ غير معروف (" + status + ")");
}

// Searches the text by pattern instead of parsing it, so a body that is not complete JSON can
// still give its message. Nothing comes back for an empty body, or for a long one without a usable
// message; callers then put in their own wording.
std::optional<QString> SyncErrorClassifier::extractMessage(const QString& body) {
    if (body.isEmpty())
        return std::nullopt;
    if (body.contains(QLatin1String("\"message\""))) {
        // Needs a quoted value of at least one character: {"message": "Name taken"} gives Name
        // taken, while an empty or numeric value does not match and falls through to the length
        // test.
        static const QRegularExpression pattern(QStringLiteral("\"message\"\\s*:\\s*\"([^\"]+)\""));
        const auto match = pattern.match(body);
        if (match.hasMatch())
            return match.captured(1);
    }
    // A body of 99 characters is returned whole, one of 100 is not, which keeps long error pages
    // out of the message.
    if (body.size() < 100)
        return body;
    return std::nullopt;
}

QString SyncErrorClassifier::reasonOf(const QString& errorText) {
    // Anchored at the start and asking for exactly three digits, so other stored errors do not
    // match and come back unchanged. The dot has to match line breaks too, or an answer of several
    // lines would not be recognised as a refusal.
    static const QRegularExpression refusal(QStringLiteral("^Server error \\(\\d{3}\\): (.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const auto match = refusal.match(errorText);
    if (!match.hasMatch())
        return errorText;
    const QString answer = match.captured(1).trimmed();
    // With "Server error (422): {"message":"Name taken"}" the answer parses as an object and Name
    // taken is returned, at its full length. An answer that is not an object, or whose message is
    // blank or no string, is shown as raw text below.
    if (const auto body = tryParseJson(answer.toUtf8()); body && body->isObject()) {
        const JsonValue message = (*body)[QStringLiteral("message")];
        if (message.isString() && !message.toString().trimmed().isEmpty())
            return message.toString().trimmed();
    }
    // A page that is no answer of the endpoint (a proxy's) is not read whole.
    constexpr qsizetype longest = 150;
    // 150 characters pass unchanged; 151 become the first 150 and three dots.
    return answer.size() <= longest ? answer : answer.left(longest) + QStringLiteral("...");
}

// An unknown type is returned as it came, so the log still shows something for a type not yet in
// the table.
QString SyncErrorClassifier::entityNameEn(const QString& entityType) {
    const auto it = entityNames().constFind(entityType);
    return it == entityNames().cend() ? entityType : it->en;
}

QString SyncErrorClassifier::entityNameAr(const QString& entityType) {
    const auto it = entityNames().constFind(entityType);
    return it == entityNames().cend() ? entityType : it->ar;
}

// Unlike the names, an unknown type gets a fixed icon here, since its key would be no use as one.
QString SyncErrorClassifier::entityIcon(const QString& entityType) {
    const auto it = entityNames().constFind(entityType);
    return it == entityNames().cend() ? QStringLiteral("🔄") : it->icon;
}

QString SyncErrorClassifier::operationNameEn(const QString& operation) {
    const auto it = operationNames().constFind(operation);
    return it == operationNames().cend() ? operation : it->first;
}

QString SyncErrorClassifier::operationNameAr(const QString& operation) {
    const auto it = operationNames().constFind(operation);
    return it == operationNames().cend() ? operation : it->second;
}
