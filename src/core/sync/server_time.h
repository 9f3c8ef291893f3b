#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// Times the tenant server tells, read and moved in the server's own form.
namespace server_time {

// `time` moved `by` earlier and written the way the server wrote it: an ISO
// 8601 date and time ("T" or a space between them, any number of fraction
// digits, "Z", an offset or no zone; only the date and the whole seconds
// move, in the zone as written) or a number of seconds, milliseconds,
// microseconds or nanoseconds since 1970, told apart by its size (moved by
// the same length of time in its own unit, never below 0; a small number
// counts as seconds). None for a time in another form.
std::optional<QString> earlier(const QString& time, std::chrono::seconds by);

// `time` one unit of its last digit earlier, written the way the server
// wrote it ("2026-03-01T10:00:00.250Z" gives "...00.249Z", "2026-03-01
// 10:00:00" gives "...09:59:59", "2026-03-01T10:00:00.000000+03:00" gives
// "...09:59:59.999999+03:00", "1740823200.500" gives "1740823200.499"):
// asking for the changes after it brings the changes made at that time too.
// ISO times may also write "t", leave out the seconds or put a comma before
// the fraction (up to nine digits); a number may have an exponent, and is
// then written out in full. None for a form it cannot step, zero or a
// negative number.
std::optional<QString> oneTickBefore(const QString& time);

// The instant `time` stands for, to the millisecond: an ISO 8601 time as
// `earlier` reads it (no zone is UTC), a number of seconds since 1970, or a
// mail date ("Sun, 01 Mar 2026 10:00:00 +0000"); none for another form.
std::optional<QDateTime> instantOf(const QString& time);

// The time of an HTTP Date header ("Sun, 06 Nov 1994 08:49:37 GMT") in UTC
// ISO form ("1994-11-06T08:49:37Z"); none when it is not one.
std::optional<QString> fromHttpDate(const QByteArray& header);

} // namespace server_time
