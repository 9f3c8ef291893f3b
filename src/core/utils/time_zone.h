#pragma once

// glibc looks at /etc/localtime again on every local-time conversion while
// the TZ variable is unset, which makes each QDateTime local conversion a file
// system call. Call this first thing in main(), before any thread starts:
// with TZ pointing at the same file, the zone is read once.
void cacheLocalTimeZone();
