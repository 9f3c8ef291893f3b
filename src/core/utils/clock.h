#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

// The current moment as the application's figures see it ("today", "this
// month"). It is the wall clock unless a test gives it a moment of its own.
class Clock {
public:
    using Source = std::function<QDateTime()>;

    Clock() = default;
    explicit Clock(Source source)
        : m_source(std::move(source)) {}

    QDateTime now() const { return m_source ? m_source() : QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }

    // Replaces where the moment comes from; an empty source is the wall clock.
    void setSource(Source source) { m_source = std::move(source); }

private:
    Source m_source;
};
