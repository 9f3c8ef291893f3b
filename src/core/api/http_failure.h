#pragma once

#include "core/api/http_response.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <stdexcept>

enum class HttpFailureKind {
    // Refused, unreachable, or the host name did not resolve.
    connectionError,
    connectTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    // The server answered with a status outside 200 to 299.
    badResponse,
    // The server answered 200 to 299, but not with what the endpoint answers
    // (see confirmsWrite).
    unexpectedAnswer,
    // The answer's body, as received or once decoded, is beyond the
    // request's bodyLimit; it was not read further.
    tooLarge,
    cancelled,
    other,
};

QString httpFailureKindName(HttpFailureKind kind);

// A failed server call: its kind and, for a bad answer, the answer itself.
// Callers map it to their own texts.
class HttpFailure : public std::runtime_error {
public:
    HttpFailure(HttpFailureKind kind, QString message, std::optional<HttpResponse> response = {});

    // A failure of kind `other`: the server closed the connection before
    // any answer came.
    static HttpFailure closedBeforeAnswer(QString message);

    HttpFailureKind kind() const { return m_kind; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    // The answer's status, or 0 without an answer.
    int statusCode() const { return m_response ? m_response->statusCode : 0; }
    QString message() const { return QString::fromUtf8(what()); }
    // Whether the server closed the connection before any answer came.
    bool isClosedBeforeAnswer() const { return m_closedBeforeAnswer; }

private:
    HttpFailureKind m_kind;
    std::optional<HttpResponse> m_response;
    bool m_closedBeforeAnswer = false;
};
Q_DECLARE_METATYPE(HttpFailureKind)
