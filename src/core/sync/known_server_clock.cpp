/*
 * Measures the till's distance from the server when told a valid time, and adds it on reading.
 */
#include "core/sync/known_server_clock.h"

void KnownServerClock::told(const QDateTime& serverTime) {
    if (serverTime.isValid())
        m_offsetMs = m_till.now().msecsTo(serverTime);
}

QDateTime KnownServerClock::now() const {
    const QDateTime till = m_till.now();
    return m_offsetMs ? till.addMSecs(*m_offsetMs) : till;
}
