#pragma once

#include "core/utils/shown_error.h"

#include <QString>

#include <stdexcept>

// What a repository throws when it refuses an operation before writing
// anything: a message screens show alone. what() keeps each kind's own text
// form (its class name, a colon and the message, or the message alone for a
// kind that always had that form), which logs show.
class RefusedError : public ShownError {
public:
    RefusedError(const char* kind, const QString& message)
        : ShownError((QString::fromLatin1(kind) + QStringLiteral(": ") + message).toStdString(),
                     message) {}
    // A refusal whose message and text form are `text` as it stands.
    explicit RefusedError(const QString& text)
        : ShownError(text.toStdString(), text) {}

    // A refusal whose text form says more than its message (the figures
    // behind it, for the log).
    RefusedError(const std::string& textForm, const QString& message)
        : ShownError(textForm, message) {}

    // "<kind>: <message>" (or the message alone), as what() gives it.
    QString textForm() const { return QString::fromUtf8(what()); }
};

// What a repository throws when a record cannot be changed now because one of
// its changes is being sent: the server is about to hold what the change
// would not name. Screens show their own "being synced" text.
class BeingSyncedError : public std::runtime_error {
public:
    explicit BeingSyncedError(const char* what)
        : std::runtime_error(what) {}
};
