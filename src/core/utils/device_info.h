#pragma once

#include <QString>

class Preferences;

// The installation's identifier, sent to the tenant server with every request.
class DeviceInfo {
public:
    // The stored identifier, or a new UUID stored for the next start; an
    // empty stored text is replaced too.
    static QString loadOrCreateDeviceId(Preferences& preferences);
};
