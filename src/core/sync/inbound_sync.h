#pragma once

#include "core/sync/sync_state.h"

#include <QCoroTask>

// What the sync engine needs of the inbound sync: pulling every kind of
// server record, pulling one kind, and applying the server's deletions.
class InboundSync {
public:
    virtual ~InboundSync() = default;

    // Pulls every kind, reporting progress into `state`; true when every
    // phase ran. Never throws for a failed kind.
    virtual QCoro::Task<bool> syncAll(SyncStateHolder& state, QString tenantDomain) = 0;
    // Pulls one kind by its change name; a failing pull throws.
    virtual QCoro::Task<void> syncEntityByName(QString name) = 0;
    // Never throws.
    virtual QCoro::Task<void> syncDeletions() = 0;
};
