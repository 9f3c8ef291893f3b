/*
 * Sets up the HTTP client for the central server, with JSON headers and 15-second time-outs.
 */
#include "core/api/central_http_client.h"

#include "core/api/endpoints.h"

namespace {

HttpClientOptions centralOptions(const ApiEnvironment& environment) {
    using namespace std::chrono_literals;
    HttpClientOptions options;
    options.baseUrl = Endpoints::centralBase(environment.serviceDomain);
    options.headers = {
        {"Accept", "application/json"},
        {"Content-Type", "application/json"},
        {"Accept-Encoding", "gzip, deflate"},
    };
    options.connectTimeout = 15s;
    options.receiveTimeout = 15s;
    return options;
}

} // namespace

// The environment is copied, not moved: arguments have no fixed evaluation order, so a move could
// empty it before centralOptions() reads the domain.
CentralHttpClient::CentralHttpClient(ApiEnvironment environment)
    : HttpClient(environment, centralOptions(environment)) {}
