#pragma once

#include "core/api/http_client.h"

// The client of the central server that registers new businesses: no token,
// no device headers, no retries.
class CentralHttpClient : public HttpClient {
public:
    explicit CentralHttpClient(ApiEnvironment environment);
};
