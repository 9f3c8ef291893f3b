/*
 * Looks up headers, puts failure kinds into words and builds the exception that carries a failed
 * call to its caller. The words end up in exception messages and logs.
 */
#include "core/api/http_failure.h"

QByteArray headerValue(const HttpHeaders& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers) {
        // The first match wins when a name occurs twice. A header with an empty value looks the
        // same as an absent one to callers that test isEmpty().
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString httpFailureKindName(HttpFailureKind kind) {
    switch (kind) {
    case HttpFailureKind::connectionError:
        return QStringLiteral("connection error");
    case HttpFailureKind::connectTimeout:
        return QStringLiteral("connect time-out");
    case HttpFailureKind::sendTimeout:
        return QStringLiteral("send time-out");
    case HttpFailureKind::receiveTimeout:
        return QStringLiteral("receive time-out");
    case HttpFailureKind::badCertificate:
        return QStringLiteral("bad certificate");
    case HttpFailureKind::badResponse:
        return QStringLiteral("bad answer");
    case HttpFailureKind::unexpectedAnswer:
        return QStringLiteral("unexpected answer");
    case HttpFailureKind::tooLarge:
        return QStringLiteral("answer too large");
    case HttpFailureKind::cancelled:
        return QStringLiteral("cancelled");
    // There is no default label, so a compiler that checks switches can report a kind added
    // without a name.
    case HttpFailureKind::other:
        break;
    }
    return QStringLiteral("other");
}

HttpFailure::HttpFailure(HttpFailureKind kind, QString message,
                         std::optional<HttpResponse> response)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
    , m_response(std::move(response)) {}

HttpFailure HttpFailure::closedBeforeAnswer(QString message) {
    HttpFailure failure(HttpFailureKind::other, std::move(message));
    // The kind stays `other`, so only isClosedBeforeAnswer() tells this case apart.
    failure.m_closedBeforeAnswer = true;
    return failure;
}
