#pragma once

// A till of the simulator tests: its own file, queue and push engine, its
// own pull times, and reads of its file.

#include "core/sync/data_sync_service.h"
#include "core/sync/sync_timestamps.h"
#include "core/utils/preferences.h"
#include "simulator_till_client.h"

#include <QTemporaryDir>

struct SimulatorTill {
    // Signed in with `token` as device `deviceId`, offline until a test
    // says otherwise.
    SimulatorTill(const SimulatorProcess& simulator, QNetworkAccessManager& network,
                  const QString& token, const QString& deviceId)
        : client(simulatorTillClient(simulator, network, token, deviceId)) {
        device.auth = AuthState{token, simulator.domain, false};
        device.client = client;
        device.connectivitySource->goOffline();
    }

    SyncTestContext device;
    std::shared_ptr<TenantHttpClient> client;
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("pulls.ini"))};
    DataSyncService pulls{client, *device.db, SyncTimestamps(preferences)};

    // The first column of the first row, as text; empty for none or null.
    QString text(const QString& sql, const SqlArgs& args = {}) {
        return await(device.db->run([sql, args](Session& s) {
            const SqlValue value = s.scalar(sql, args);
            return isNull(value) ? QString() : sqlToText(value);
        }));
    }
    double number(const QString& sql, const SqlArgs& args = {}) {
        return await(
            device.db->run([sql, args](Session& s) { return sqlToReal(s.scalar(sql, args)); }));
    }
};
