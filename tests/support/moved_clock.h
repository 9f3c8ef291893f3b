#pragma once

#include <QtGlobal>

#include <chrono>

// Moves the wall clock of this whole process, for a test that runs a till
// whose clock disagrees with the server's: every reading of the calendar
// time (QDateTime's "now", the C++ library's system clock, SQLite's 'now',
// time() and gettimeofday()) comes out moved by the offset, wherever in the
// process it is read. The monotonic clocks that timers, waits and elapsed
// times follow stay as they are.
//
// The readings are replaced by definitions in this file's object, which the
// linker takes from the support library only for a program that names one
// of them (these functions, or clock_gettime, gettimeofday or time called
// in the program's own code); with no offset set they read the clock as it is.
namespace moved_clock {

// Moves the clock by `offset` (ahead when positive) from now on; zero puts
// it back.
void setOffset(std::chrono::milliseconds offset);
std::chrono::milliseconds offset();

// The wall clock as it is, unmoved: milliseconds since the epoch.
qint64 realMSecsSinceEpoch();

// The clock moved for as long as it lives, then put back as it was.
class Scope {
public:
    explicit Scope(std::chrono::milliseconds moved)
        : m_before(offset()) {
        setOffset(moved);
    }
    ~Scope() { setOffset(m_before); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    std::chrono::milliseconds m_before;
};

} // namespace moved_clock
