#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// Times the tenant server tells, read and moved in the server's own form.
namespace server_time {

// `time` moved `by` earlier and written the way the server wrote it: an ISO
// 8601 date and time ("T" or a space between them, any number of fraction
// digits, "Z", an offset or no zone; only the date and the whole seconds
// move, in the zone as written) or a number (moved by as many of its own
// units, never below 0). None for a time in another form.
std::optional<QString> earlier(const QString& time, std::chrono::seconds by);

// The time of an HTTP Date header ("Sun, 06 Nov 1994 08:49:37 GMT") in UTC
// ISO form ("1994-11-06T08:49:37Z"); none when it is not one.
std::optional<QString> fromHttpDate(const QByteArray& header);

} // namespace server_time
