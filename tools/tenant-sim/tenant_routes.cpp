/*
 * Answers the simulator's HTTP calls: sign-in, profile, token refresh and business registration
 * have routes of their own, and the tenant server's remaining paths go through its missing
 * handler. The handlers read a JSON body or a bearer token, ask TenantStore and build a JSON
 * answer. recordCall checks the token first, then offers the request to the list, statement,
 * report, sync and write functions until one answers. The routes hold the stores by reference, so
 * both must outlive the server.
 */
#include "tenant_routes.h"

#include "api_support.h"
#include "list_routes.h"
#include "record_store.h"
#include "report_routes.h"
#include "statement_routes.h"
#include "sync_routes.h"
#include "tenant_store.h"

#include <QDebug>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse json(const QJsonObject& body, Status status = Status::Ok) {
    return QHttpServerResponse(body, status);
}

QHttpServerResponse message(const QString& text, Status status) {
    return json(QJsonObject{{"message", text}}, status);
}

// A body that is not valid JSON, or is not an object, becomes an empty object, so it is refused
// for its missing fields and needs no error path of its own.
QJsonObject bodyOf(const QHttpServerRequest& request) {
    return QJsonDocument::fromJson(request.body()).object();
}

// The modules are read from the role on each call, so a changed role shows without a new sign-in.
// A role that is not stored gives an empty list.
QJsonObject profileOf(const TenantStore::User& user, TenantStore& store) {
    QJsonArray modules;
    for (const QString& module : store.roleModules(user.roleId))
        modules.append(module);
    return QJsonObject{
        {"id", user.id},           {"f_name", user.firstName},
        {"l_name", user.lastName}, {"email", user.email},
        {"phone", user.phone},     {"image", QJsonValue::Null},
        {"role_id", user.roleId},  {"role", QJsonObject{{"id", user.roleId}, {"modules", modules}}},
    };
}

// Blank fields give 422 and failed credentials 401. An unknown user and a wrong password get the
// same answer, because authenticate returns none for both. Each accepted login adds a token and
// leaves the user's earlier ones valid.
QHttpServerResponse login(const QHttpServerRequest& request, TenantStore& store) {
    const QJsonObject body = bodyOf(request);
    const QString email = body.value("email").toString();
    const QString password = body.value("password").toString();
    if (email.isEmpty() || password.isEmpty())
        return message("The email and password fields are required.", Status::UnprocessableEntity);
    const auto user = store.authenticate(email, password);
    // The password never reaches the log.
    qInfo().noquote() << "login" << email << (user ? "accepted" : "refused");
    if (!user)
        return message("Invalid credentials", Status::Unauthorized);
    return json(QJsonObject{{"token", store.issueToken(user->id)}});
}

QHttpServerResponse profile(const QHttpServerRequest& request, TenantStore& store) {
    const auto user = store.userForToken(bearerToken(request));
    if (!user)
        return message("Unauthenticated.", Status::Unauthorized);
    return json(profileOf(*user, store));
}

QHttpServerResponse refreshToken(const QHttpServerRequest& request, TenantStore& store) {
    const QString old = bearerToken(request);
    const auto user = store.userForToken(old);
    if (!user)
        return message("Unauthenticated.", Status::Unauthorized);
    // The old token stops working here, so the client must switch to the one in the answer; its
    // next call with the old one gets 401. The user was read before this, while the token still
    // led to one.
    store.revokeToken(old);
    return json(QJsonObject{{"token", store.issueToken(user->id)}});
}

QHttpServerResponse checkSubdomain(const QHttpServerRequest& request, TenantStore& store) {
    const QString subdomain = bodyOf(request).value("subdomain").toString().trimmed();
    if (subdomain.isEmpty())
        return message("The subdomain field is required.", Status::UnprocessableEntity);
    // A taken name is a normal answer with "available" false, not an error status.
    return json(QJsonObject{{"available", !store.isSubdomainTaken(subdomain)}});
}

// Gathers the errors of all fields before answering, so a form can show them together. The later
// checks skip a field that already has an error, which leaves one message per field.
QHttpServerResponse registerBusiness(const QHttpServerRequest& request, TenantStore& store) {
    // Needs at least two characters: lower-case letters, digits and hyphens, with no hyphen at
    // either end. "my-shop" passes, "a" and "-shop" do not.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9\\-]*[a-z0-9]$"));
    const QJsonObject body = bodyOf(request);
    QJsonObject errors;
    for (const char* field : {"company_name", "subdomain", "name", "email", "password"}) {
        if (body.value(field).toString().trimmed().isEmpty())
            errors.insert(field,
                          QJsonArray{QStringLiteral("The %1 field is required.")
                                         .arg(QString::fromLatin1(field).replace('_', ' '))});
    }
    const QString subdomain = body.value("subdomain").toString();
    if (!errors.contains("subdomain") && !pattern.match(subdomain).hasMatch())
        errors.insert("subdomain", QJsonArray{"The subdomain format is invalid."});
    else if (!errors.contains("subdomain") && store.isSubdomainTaken(subdomain))
        errors.insert("subdomain", QJsonArray{"The subdomain has already been taken."});
    if (!errors.contains("email") && store.isOwnerEmailTaken(body.value("email").toString()))
        errors.insert("email", QJsonArray{"The email has already been taken."});
    if (!errors.isEmpty())
        return json(QJsonObject{{"message", "The given data was invalid."}, {"errors", errors}},
                    Status::UnprocessableEntity);
    // The checks above must come first: the subdomain is the table's primary key, and inserting a
    // taken one would throw instead of giving a 422.
    store.registerBusiness(body);
    qInfo().noquote() << "registered business" << subdomain;
    return json(QJsonObject{{"message", "Registered"}}, Status::Created);
}

const QString apiRoot = QStringLiteral("/api/v1");

// Every business call: the lists, the sync calls and the writes, each behind
// the bearer token of a signed-in user.
ApiAnswer recordCall(const QHttpServerRequest& raw, TenantStore& store, RecordStore& records) {
    // The added slash keeps "/api/v10/..." from passing as "/api/v1". Paths outside the root get
    // 404 before any token is looked at.
    if (!raw.url().path().startsWith(apiRoot + '/'))
        return ApiAnswer::message("Not found", 404);
    const auto user = store.userForToken(bearerToken(raw));
    if (!user)
        return ApiAnswer::message("Unauthenticated.", 401);
    ApiRequest request = ApiRequest::from(raw, apiRoot);
    // The user's id is the one the token led to, so the functions below can rely on it without
    // looking at the token again.
    request.userId = user->id;
    // The first function to answer wins, so a path that two of them accept belongs to the earlier
    // one. When none answers, the call falls through to the 404 at the end.
    try {
        if (auto answer = answerList(request, records, store))
            return *answer;
        if (auto answer = answerStatement(request, records))
            return *answer;
        if (auto answer = answerAccountStatement(request, records))
            return *answer;
        if (auto answer = answerReport(request, records))
            return *answer;
        if (auto answer = answerSync(request, records))
            return *answer;
        if (auto answer = answerWrite(request, records))
            return *answer;
    } catch (const std::exception& error) {
        // SQLite errors arrive here as well, since SQLiteCpp's exception derives from
        // std::exception. The details go to the log, and the client gets a plain 500.
        qWarning().noquote() << request.method << request.path << "failed:" << error.what();
        return ApiAnswer::message("Server error", 500);
    }
    return ApiAnswer::message("Not found", 404);
}

} // namespace

void addTenantRoutes(QHttpServer& server, TenantStore& store, RecordStore& records) {
    using Method = QHttpServerRequest::Method;
    server.route("/api/v1/login", Method::Post,
                 [&store](const QHttpServerRequest& request) { return login(request, store); });
    server.route("/api/v1/profile", Method::Get,
                 [&store](const QHttpServerRequest& request) { return profile(request, store); });
    server.route(
        "/api/v1/refresh-token", Method::Post,
        [&store](const QHttpServerRequest& request) { return refreshToken(request, store); });
    // Answered without a token, so a client can read it before signing in.
    server.route("/api/v1/config", Method::Get, [] {
        return json(QJsonObject{{"name", "Lumora demo tenant"}});
    });
    // Runs for requests that no route matches, so the routes above take precedence. Record paths
    // are thus picked apart by recordCall and its helpers instead of being registered one by one.
    server.setMissingHandler(
        [&store, &records](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            recordCall(request, store, records).toResponse().write(std::move(responder));
        });
}

// Sets no missing handler, and its two calls need no token, since a business that is registering
// has no user yet.
void addCentralRoutes(QHttpServer& server, TenantStore& store) {
    using Method = QHttpServerRequest::Method;
    server.route(
        "/api/central/check-subdomain", Method::Post,
        [&store](const QHttpServerRequest& request) { return checkSubdomain(request, store); });
    server.route(
        "/api/central/register", Method::Post,
        [&store](const QHttpServerRequest& request) { return registerBusiness(request, store); });
}
