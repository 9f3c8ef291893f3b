#pragma once

#include <QString>

#include <optional>

enum class SyncErrorType { fixable, permanent };

// What a failed change means to a shop user, in both languages.
struct SyncErrorInfo {
    SyncErrorType type;
    QString messageEn;
    QString messageAr;
    QString code; // stable name of the case
};

// Turns an HTTP status and the server's answer into a message a user can act
// on, and names entity types and operations for the sync log.
class SyncErrorClassifier {
public:
    // `statusCode` 0 or -1 means no answer reached the device.
    static SyncErrorInfo classify(int statusCode, const QString& body);
    // The server's "message" value, or the body itself when it is short.
    static std::optional<QString> extractMessage(const QString& body);
    // What a failed change's stored error says, as the shop reads it: of a
    // refusal the push stored ("Server error (422): " and the answer), the
    // server's "message", else its answer (its first 150 characters); any
    // other text as it is.
    static QString reasonOf(const QString& errorText);

    static QString entityNameEn(const QString& entityType);
    static QString entityNameAr(const QString& entityType);
    static QString entityIcon(const QString& entityType);
    static QString operationNameEn(const QString& operation);
    static QString operationNameAr(const QString& operation);
};
