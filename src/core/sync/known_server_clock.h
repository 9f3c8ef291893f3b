#pragma once

#include "core/utils/clock.h"

#include <QDateTime>

#include <optional>

// The server's clock as this till best knows it: the till's own clock
// corrected by how far from it the server's answers showed theirs to be. A
// sale is dated by it, so that the server and every till count it on the day
// it was made there, whatever this till's clock says and however late it is
// sent.
class KnownServerClock {
public:
    // `offsetMs`: what an earlier run learnt, until an answer tells anew.
    explicit KnownServerClock(Clock till = {}, std::optional<qint64> offsetMs = std::nullopt)
        : m_till(std::move(till))
        , m_offsetMs(offsetMs) {}

    // The till's own clock.
    Clock& till() { return m_till; }

    // An answer received just now told the server's time; an invalid time
    // tells nothing.
    void told(const QDateTime& serverTime);
    // How far the server's clock runs ahead of the till's (behind when
    // negative), in milliseconds; none while no answer told it.
    std::optional<qint64> offsetMs() const { return m_offsetMs; }
    // The till's clock moved by that offset (the till's own while none is known).
    QDateTime now() const;
    // This clock for a reader of a Clock; it reads this object, which must
    // outlive it.
    Clock clock() const {
        return Clock([this] { return now(); });
    }

private:
    Clock m_till;
    std::optional<qint64> m_offsetMs;
};
