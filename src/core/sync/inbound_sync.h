#pragma once

#include "core/sync/sync_state.h"

#include <QCoroTask>
#include <QStringList>

// What the sync engine needs of the inbound sync: pulling every kind of
// server record, pulling one kind (and the order kinds are pulled in), and
// applying the server's deletions.
class InboundSync {
public:
    virtual ~InboundSync() = default;

    // Pulls every kind, reporting progress into `state`; true when every
    // phase ran. Never throws for a failed kind.
    virtual QCoro::Task<bool> syncAll(SyncStateHolder& state, QString tenantDomain) = 0;
    // Pulls one kind by its change name; a failing pull throws.
    virtual QCoro::Task<void> syncEntityByName(QString name) = 0;
    // The change names given, each after the names of the kinds its records
    // name (products before their variants, customers and goods before
    // sales); the names it does not know come last, as given.
    virtual QStringList inPullOrder(QStringList names) const = 0;
    // Never throws.
    virtual QCoro::Task<void> syncDeletions() = 0;
};
