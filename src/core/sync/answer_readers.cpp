/*
 * Reads values out of JSON answers, where a null gives a default and a wrong type throws, and runs
 * database work whose exception surfaces only after the transaction has ended.
 */
#include "core/sync/answer_readers.h"

std::optional<JsonValue> decodedTextBody(const JsonValue& body, bool& isHtml) {
    isHtml = false;
    if (!body.isString())
        return body;
    const QString text = body.toString();
    // isHtml lets the caller tell this empty result from one given by the parser.
    if (text.trimmed().startsWith(QLatin1Char('<'))) {
        isHtml = true;
        return std::nullopt;
    }
    return tryParseJson(text.toUtf8());
}

// The first key with a non-null value decides: if that value is not a list this throws, and later
// keys are not tried.
JsonArray listUnder(const JsonValue& body, std::initializer_list<QString> keys) {
    for (const QString& key : keys) {
        const JsonValue value = body[key];
        if (value.isNull())
            continue;
        if (!value.isArray())
            throw std::runtime_error(key.toStdString() + " is not a list");
        return value.toArray();
    }
    return {};
}

PayloadReaders::ListReading strictList(const JsonValue& body, std::initializer_list<QString> keys) {
    return {.items = listUnder(body, keys)};
}

double requiredNumber(const JsonValue& item, const QString& key, double missing) {
    const JsonValue value = item[key];
    if (value.isNull())
        return missing;
    if (!value.isNumber())
        throw std::runtime_error(key.toStdString() + " is not a number");
    return value.toDouble();
}

std::optional<qint64> requiredInteger(const JsonValue& item, const QString& key) {
    const JsonValue value = item[key];
    if (value.isNull())
        return std::nullopt;
    if (!value.isInteger())
        throw std::runtime_error(key.toStdString() + " is not an integer");
    return value.toInteger();
}

// The exception is caught inside the transaction's callback, so the transaction sees a normal
// return and has no failure to roll back for; what work wrote before failing is kept. The caller
// still gets the exception afterwards.
QCoro::Task<void> commitUntilFailure(AppDatabase& db, std::function<void(Session&)> work) {
    std::exception_ptr failure;
    co_await db.transaction([&](Session& s) {
        try {
            work(s);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure)
        std::rethrow_exception(failure);
}
