#pragma once

#include <QDateTime>
#include <QString>

// How the sync log words the age of an entry: "Just now", "5m ago", "3h ago",
// "2d ago", then the date as day/month/year.
QString syncLogTimeText(const QDateTime& timestamp, const QDateTime& now, bool arabic);

// A failure text as the sync log shows it: classified when it carries an HTTP
// status of 400 or more, otherwise itself, cut to 150 characters.
QString friendlySyncError(const QString& errorText, bool arabic);
