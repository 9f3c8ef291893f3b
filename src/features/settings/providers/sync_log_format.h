#pragma once

#include <QDateTime>
#include <QString>

// How the sync log words the age of an entry: "Just now", "5m ago", "3h ago",
// "2d ago", then the date as day/month/year.
QString syncLogTimeText(const QDateTime& timestamp, const QDateTime& now, bool arabic);

// A failure text as the sync log shows it: classified when it names an HTTP
// status of 400 or more as the push and the client word it ("Server error
// (422): ...", "HTTP 503", "status 503"), otherwise itself, cut to 150
// characters. Of a change that failed for good, a class that promises
// another try gives way to the server's reason.
QString friendlySyncError(const QString& errorText, bool arabic, bool failedForGood = false);
