#pragma once

class QHttpServer;
class RecordStore;
class TenantStore;

// The tenant server under "/api/v1": sign-in, profile and token refresh, and
// every business call (lists, sync calls and writes, see list_routes.h and
// sync_routes.h) for a signed-in user. The central server's registration
// calls are under "/api/central".
void addTenantRoutes(QHttpServer& server, TenantStore& store, RecordStore& records);
void addCentralRoutes(QHttpServer& server, TenantStore& store);
