#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <stdexcept>

// Whether the object a coroutine runs for still exists once an await returns.
// A feature's objects can be destroyed while one of their tasks waits for the
// database or the network (the features go before the core services when a
// run ends), and the task must then end without touching them. A QObject
// checks a QPointer to itself; any other object holds a Lifetime and checks
// what watch() gave it:
//
//     const QPointer<QObject> alive = m_lifetime.watch();
//     const Rows rows = co_await std::move(reading);
//     if (!alive)
//         co_return;
class Lifetime {
public:
    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // Null once the holder is destroyed.
    QPointer<QObject> watch() const { return QPointer<QObject>(m_token.get()); }

private:
    std::unique_ptr<QObject> m_token = std::make_unique<QObject>();
};

// Thrown by a task that has a result to give when what it ran for was
// destroyed while it waited.
class OwnerGoneError : public std::runtime_error {
public:
    OwnerGoneError()
        : std::runtime_error("the operation ended: what it ran for was closed") {}
};
