#pragma once

#include <QByteArray>

#include <optional>

// Inflates a body sent with Content-Encoding "gzip" or "deflate" (zlib or raw
// deflate); nothing when the data is damaged. Other encodings pass unchanged.
std::optional<QByteArray> decodeContent(const QByteArray& body, const QByteArray& encoding);
