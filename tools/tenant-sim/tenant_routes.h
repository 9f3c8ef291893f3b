#pragma once

class QHttpServer;
class TenantStore;

// The tenant server's sign-in calls under "/api/v1" and the central server's
// registration calls under "/api/central".
void addTenantRoutes(QHttpServer& server, TenantStore& store);
void addCentralRoutes(QHttpServer& server, TenantStore& store);
