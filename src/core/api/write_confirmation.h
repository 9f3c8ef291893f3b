#pragma once

#include "core/api/http_client.h"

#include <memory>

// What counts as the server's confirmation of a write: an answer of 200 to
// 299 whose body is a JSON object, or, to a DELETE, a 204 without a body.
// Anything else (a proxy's HTML page, plain text, a JSON array, a redirect)
// did not come from the endpoint, so the write is treated as unanswered.
bool confirmsWrite(const HttpResponse& response, const QByteArray& method);

// Why an answer is not a confirmation, for the log and the sync log:
// "Unexpected answer from the server (200, text/html)".
QString unexpectedAnswerText(const HttpResponse& response);

// Why a failed write got no confirmation although an answer came: the text
// above for an answer that is not the endpoint's (a 2xx that is not a
// confirmation, or a redirect); none for any other failure.
std::optional<QString> unexpectedAnswerReason(const HttpFailure& failure);

// Sends a write through `client`. An answer that does not confirm it fails
// as HttpFailureKind::unexpectedAnswer, carrying that answer; the client's
// own failures pass unchanged.
QCoro::Task<HttpResponse> sendWrite(std::shared_ptr<HttpClient> client, HttpRequest request);
