/*
 * Undoes gzip or deflate encoding in memory with zlib; a body that is empty or names another
 * encoding is returned unchanged.
 */
#include "core/api/content_decoding.h"

#include <zlib.h>

namespace {

// windowBits: 15 + 32 detects a zlib or gzip header; -15 reads raw deflate.
std::optional<QByteArray> inflateWith(const QByteArray& body, int windowBits) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    stream.avail_in = uInt(body.size());
    QByteArray output;
    char chunk[16384];
    int status = Z_OK;
    // Each round empties one 16 KiB chunk into the output: 40000 bytes take three, the last adding
    // 7232.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        output.append(chunk, qsizetype(sizeof chunk - stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    // Input that is damaged or cut short never reaches the stream's end, so its partial output is
    // dropped.
    if (status != Z_STREAM_END)
        return std::nullopt;
    return output;
}

} // namespace

std::optional<QByteArray> decodeContent(const QByteArray& body, const QByteArray& encoding) {
    const QByteArray name = encoding.trimmed().toLower();
    if (body.isEmpty() || (name != "gzip" && name != "deflate"))
        return body;
    if (auto inflated = inflateWith(body, 15 + 32))
        return inflated;
    // Some servers send deflate without the zlib header; the second attempt starts again from the
    // whole body.
    if (name == "deflate")
        return inflateWith(body, -15);
    return std::nullopt;
}
