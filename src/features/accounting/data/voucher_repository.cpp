#include "features/accounting/data/voucher_repository.h"

#include "core/api/endpoints.h"
#include "core/api/http_client.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "features/accounting/data/account_repository.h"

#include <QUuid>

namespace {

const QString entityType = QStringLiteral("voucher");
const QString collection = QStringLiteral("/vouchers");
// The difference of debits and credits a voucher may keep.
constexpr double balanceTolerance = 0.01;
// Below this a cash account counts as negative.
constexpr double cashFloor = -0.001;

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString number(double value) {
    return QString::fromUtf8(formatJsonReal(value));
}

void log(const QString& line) {
    qCDebug(lcSync).noquote() << line;
}

std::optional<Voucher> voucherById(Session& session, const QString& id) {
    return session.selectSingle(Voucher::table(),
                                {.where = QStringLiteral("id = ?"), .args = {id}});
}

QList<VoucherItem> itemsOf(Session& session, const QString& voucherId) {
    return session.select(VoucherItem::table(),
                          {.where = QStringLiteral("voucher_id = ?"), .args = {voucherId}});
}

// A record named in a payload: its server id (a number when whole), else
// its local id, which the push translates once the record has one.
struct Reference {
    JsonValue value;
    // Whether the server knows it by a whole-number id.
    bool known = false;
};

Reference referenceTo(Session& session, const QString& table, const QString& localId) {
    const SqlValue serverId = session.scalar(
        QStringLiteral("SELECT server_id FROM \"%1\" WHERE id = ?").arg(table), {localId});
    const QString text = isNull(serverId) ? QString() : sqlToText(serverId);
    if (text.isEmpty())
        return {JsonValue(localId), false};
    bool whole = false;
    const qint64 value = text.toLongLong(&whole);
    return whole ? Reference{JsonValue(value), true} : Reference{JsonValue(text), false};
}

// Money enters the first-named account for these types.
bool entersFirstAccount(const QString& type) {
    return type == QLatin1String("RV") || type == QLatin1String("DN") ||
           type == QLatin1String("EV");
}

struct CreatePayload {
    JsonObject payload;
    // Every record it names has a whole-number server id.
    bool sendable = true;
};

CreatePayload createPayload(Session& s, const QString& type, const QDateTime& date,
                            const std::optional<QString>& description,
                            const std::optional<QString>& contactId,
                            const QList<VoucherItemInput>& items, double total) {
    CreatePayload result;
    auto& p = result.payload;
    p.insert(QStringLiteral("type"), type);
    p.insert(QStringLiteral("voucher_date"), date.toString(QStringLiteral("yyyy-MM-dd")));
    p.insert(QStringLiteral("description"), description ? JsonValue(*description) : JsonValue());
    if (contactId) {
        const Reference contact = referenceTo(s, QStringLiteral("contacts"), *contactId);
        result.sendable = result.sendable && contact.known;
        p.insert(QStringLiteral("contact_id"), contact.value);
    }
    JsonArray lines;
    for (const VoucherItemInput& item : items) {
        const Reference account = referenceTo(s, QStringLiteral("accounts"), item.accountId);
        result.sendable = result.sendable && account.known;
        JsonObject line{
            {"account_id", account.value},
            {"debit", money::rounded(item.debit)},
            {"credit", money::rounded(item.credit)},
            {"description", item.description ? JsonValue(*item.description) : JsonValue()}};
        if (item.costCenterId) {
            const Reference centre =
                referenceTo(s, QStringLiteral("cost_centers"), *item.costCenterId);
            result.sendable = result.sendable && centre.known;
            line.insert(QStringLiteral("cost_center_id"), centre.value);
        }
        lines.append(JsonValue(std::move(line)));
    }
    if (type == QLatin1String("JV")) {
        p.insert(QStringLiteral("items"), JsonValue(std::move(lines)));
        return result;
    }
    p.insert(QStringLiteral("amount"), total);
    const auto firstWith = [&](bool debit) -> std::optional<JsonValue> {
        for (qsizetype i = 0; i < items.size(); ++i)
            if ((debit ? items[i].debit : items[i].credit) > 0)
                return lines[i][QStringLiteral("account_id")];
        return std::nullopt;
    };
    const bool debitFirst = entersFirstAccount(type);
    if (const auto first = firstWith(debitFirst))
        p.insert(QStringLiteral("account_id"), *first);
    if (const auto contra = firstWith(!debitFirst))
        p.insert(QStringLiteral("contra_account_id"), *contra);
    return result;
}

QueuedChange createChange(const QString& id, const JsonObject& payload, const QString& key) {
    return QueuedChange{.entityType = entityType,
                        .entityId = id,
                        .operation = QStringLiteral("create"),
                        .payload = QString::fromUtf8(JsonValue(payload).serialize()),
                        .endpoint = collection,
                        .method = QStringLiteral("POST"),
                        .idempotencyKey = key};
}

// "/vouchers/<id>/<action>": the server id once known, else the local id,
// which the push replaces after the creation has reached the server.
QString actionPath(const QString& id, const std::optional<QString>& serverId,
                   const QString& action) {
    return collection + QLatin1Char('/') + Endpoints::pathSegment(serverId.value_or(id)) +
           QLatin1Char('/') + action;
}

QueuedChange statusChange(const VoucherStatusChange& c) {
    const JsonObject payload{{"status", c.status}};
    return QueuedChange{.entityType = entityType,
                        .entityId = c.voucherId,
                        .operation = QStringLiteral("update"),
                        .payload = QString::fromUtf8(JsonValue(payload).serialize()),
                        .endpoint = actionPath(c.voucherId, c.serverId, c.action),
                        .method = QStringLiteral("POST"),
                        .idempotencyKey = c.idempotencyKey};
}

// Sent directly when online and the server knows the voucher, else queued
// in the transaction that made it.
VoucherStatusChange decideSending(Session& s, const Voucher& voucher, const QString& action,
                                  const QString& status, bool online) {
    VoucherStatusChange change{.voucherId = voucher.id,
                               .serverId = voucher.serverId,
                               .action = action,
                               .status = status,
                               .idempotencyKey = newId(),
                               .send = online && voucher.serverId.has_value()};
    if (!change.send)
        SyncQueueDao::enqueue(s, statusChange(change));
    return change;
}

// How a line moves its account's balance: by the debit for a debit-nature
// account, by the credit for any other.
double effectOf(const Account& account, double debit, double credit) {
    return account.nature == QLatin1String("debit") ? debit - credit : credit - debit;
}

void setBalance(Session& s, const QString& accountId, double balance) {
    AccountsCompanion row;
    row.currentBalance = money::rounded(balance);
    row.synced = false;
    s.update(Account::table(), row, QStringLiteral("id = ?"), {accountId});
}

void setStatus(Session& s, const QString& id, const QString& status) {
    VouchersCompanion row;
    row.status = status;
    row.synced = false;
    s.update(Voucher::table(), row, QStringLiteral("id = ?"), {id});
}

void markSynced(Session& s, const QString& id, const std::optional<QString>& serverId = {}) {
    VouchersCompanion row;
    row.synced = true;
    if (serverId)
        row.serverId = *serverId;
    s.update(Voucher::table(), row, QStringLiteral("id = ?"), {id});
}

std::optional<QString> idText(const JsonValue& value) {
    if (value.isInteger())
        return QString::number(value.toInteger());
    if (value.isString())
        return value.toString();
    if (value.isNumber())
        return number(value.toDouble());
    return std::nullopt;
}

// The id of a created record: `data.id` when "data" is an object, else `id`.
std::optional<QString> createdIdIn(const JsonValue& body) {
    if (!body.isObject())
        return std::nullopt;
    const JsonValue data = body[QStringLiteral("data")];
    return idText(data.isObject() ? data[QStringLiteral("id")] : body[QStringLiteral("id")]);
}

JsonValue bodyOf(const HttpResponse& response) {
    return response.anyJson().value_or(JsonValue());
}

} // namespace

VoucherValidationException::VoucherValidationException(const QString& message)
    : std::runtime_error(("VoucherValidationException: " + message).toStdString())
    , m_message(message) {}

VoucherUnbalancedException::VoucherUnbalancedException(double debit, double credit)
    : std::runtime_error(
          ("VoucherUnbalancedException: debit=" + number(debit) + ", credit=" + number(credit))
              .toStdString())
    , totalDebit(debit)
    , totalCredit(credit) {}

CashNegativeBalanceException::CashNegativeBalanceException(const QString& name, const QString& code,
                                                           double before, double effect)
    : std::runtime_error(("CashNegativeBalanceException: " + name + " (" + code +
                          ") balance=" + number(before) + ", change=" + number(effect))
                             .toStdString())
    , accountName(name)
    , accountCode(code)
    , balance(before)
    , change(effect) {}

VoucherRepository::VoucherRepository(AppDatabase& db, ClientSource client, OnlineCheck online)
    : m_db(db)
    , m_client(std::move(client))
    , m_online(std::move(online)) {}

QString VoucherRepository::getNextVoucherNumber() {
    return QStringLiteral("DRAFT-") + newId().left(8).toUpper();
}

void VoucherRepository::validate(const QList<VoucherItemInput>& items) {
    if (items.isEmpty())
        throw VoucherValidationException(QStringLiteral("Voucher must have at least one item"));
    double debit = 0.0;
    double credit = 0.0;
    for (const auto& item : items) {
        debit += item.debit;
        credit += item.credit;
    }
    const double difference = debit - credit;
    if (difference != 0.0 && std::abs(difference) > balanceTolerance)
        throw VoucherUnbalancedException(debit, credit);
    if (debit <= 0.0)
        throw VoucherValidationException(QStringLiteral("Voucher total amount must be > 0"));
}

QCoro::Task<QString> VoucherRepository::create(std::optional<QString> description,
                                               QList<VoucherItemInput> items, QString type,
                                               QDateTime voucherDate,
                                               std::optional<QString> contactId) {
    validate(items);
    double totalDebit = 0.0;
    for (const auto& item : items)
        totalDebit += item.debit;
    const double total = money::rounded(totalDebit);
    const QString id = newId();
    const QString key = newId();
    const QString voucherNumber = getNextVoucherNumber();
    const QDateTime now = QDateTime::currentDateTime();
    const bool online = isOnline();
    auto writing = m_db.transaction([=](Session& s) {
        auto row = VouchersCompanion::insert(id, voucherNumber, type, voucherDate);
        row.status = draft;
        row.contactId = contactId;
        row.description = description;
        row.totalAmount = total;
        row.synced = false;
        row.createdAt = now;
        s.insert(Voucher::table(), row);
        for (const auto& item : items) {
            auto line =
                VoucherItemsCompanion::insert(newId(), id, item.accountId, item.accountName);
            line.debit = money::rounded(item.debit);
            line.credit = money::rounded(item.credit);
            line.description = item.description;
            line.costCenterId = item.costCenterId;
            s.insert(VoucherItem::table(), line);
        }
        CreatePayload built =
            createPayload(s, type, voucherDate, description, contactId, items, total);
        if (!built.sendable || !online)
            SyncQueueDao::enqueue(s, createChange(id, built.payload, key));
        return built;
    });
    const CreatePayload built = co_await std::move(writing);
    if (!built.sendable || !online)
        co_return id;

    const JsonValue payload(built.payload);
    log("VoucherRepo: POST " + collection + " payload=" + QString::fromUtf8(payload.serialize()));
    HttpRequest request = HttpRequest::post(collection, payload);
    request.setHeader("Idempotency-Key", key.toUtf8());
    m_sending.insert(id);
    auto sending = sendOrQueue(request, createChange(id, built.payload, key),
                               QStringLiteral("VoucherRepo: API error "));
    const std::optional<HttpResponse> answer = co_await std::move(sending);
    m_sending.remove(id);
    if (!answer)
        co_return id;
    const std::optional<QString> serverId = createdIdIn(bodyOf(*answer));
    log("VoucherRepo: SUCCESS serverId=" + serverId.value_or(QStringLiteral("null")));
    auto storing = m_db.run([id, serverId](Session& s) { markSynced(s, id, serverId); });
    co_await std::move(storing);
    co_return id;
}

VoucherStatusChange VoucherRepository::approveIn(Session& s, const QString& id, bool online) {
    const auto voucher = voucherById(s, id);
    if (!voucher)
        throw VoucherValidationException(QStringLiteral("Voucher not found"));
    if (voucher->status != draft)
        throw VoucherValidationException(QStringLiteral("Only draft vouchers can be approved"));
    const QList<VoucherItem> items = itemsOf(s, id);
    if (items.isEmpty())
        throw VoucherValidationException(QStringLiteral("Voucher has no items"));
    setStatus(s, id, approved);
    for (const VoucherItem& item : items) {
        // Read afresh: several lines on one account add up.
        const auto account = AccountRepository::selectById(s, item.accountId);
        if (!account)
            continue;
        const double effect = effectOf(*account, item.debit, item.credit);
        if (account->code.startsWith(QLatin1String("111")) &&
            account->currentBalance + effect < cashFloor)
            throw CashNegativeBalanceException(account->name, account->code,
                                               account->currentBalance, effect);
        setBalance(s, account->id, account->currentBalance + effect);
    }
    return decideSending(s, *voucher, QStringLiteral("approve"), approved, online);
}

// The operations below that only hand their work to the database are not
// coroutines: g++ 12 destroys some temporaries of a co_await expression twice.
QCoro::Task<void> VoucherRepository::approveVoucher(QString id) {
    const bool online = isOnline();
    auto approving =
        m_db.transaction([id, online](Session& s) { return approveIn(s, id, online); });
    const VoucherStatusChange change = co_await std::move(approving);
    auto sending = send(change);
    co_await std::move(sending);
}

QCoro::Task<QString> VoucherRepository::reverseVoucher(QString id) {
    const QString reversalId = newId();
    const QString reversalNumber = getNextVoucherNumber();
    const QDateTime now = QDateTime::currentDateTime();
    const bool online = isOnline();
    auto reversing = m_db.transaction([=](Session& s) {
        // Checked inside the transaction: a second reversal of one voucher
        // would move the balances twice.
        const auto source = voucherById(s, id);
        if (!source)
            throw VoucherValidationException(QStringLiteral("Voucher not found"));
        if (source->status != approved)
            throw VoucherValidationException(
                QStringLiteral("Only approved vouchers can be reversed"));
        const QList<VoucherItem> items = itemsOf(s, id);
        if (items.isEmpty())
            throw VoucherValidationException(QStringLiteral("Voucher has no items"));
        setStatus(s, id, reversed);
        auto row = VouchersCompanion::insert(reversalId, reversalNumber, source->type, now);
        row.status = approved;
        row.contactId = source->contactId;
        row.description = QStringLiteral("Reversal of ") + source->voucherNumber;
        row.totalAmount = source->totalAmount;
        row.createdAt = now;
        row.synced = false;
        s.insert(Voucher::table(), row);
        for (const VoucherItem& item : items) {
            auto line = VoucherItemsCompanion::insert(newId(), reversalId, item.accountId,
                                                      item.accountName);
            line.debit = item.credit;
            line.credit = item.debit;
            line.description = item.description;
            s.insert(VoucherItem::table(), line);
            // No cash floor: a reversal may take a cash account below zero.
            if (const auto account = AccountRepository::selectById(s, item.accountId))
                setBalance(s, account->id,
                           account->currentBalance + effectOf(*account, item.credit, item.debit));
        }
        VoucherStatusChange change =
            decideSending(s, *source, QStringLiteral("reverse"), reversed, online);
        change.reversalId = reversalId;
        return change;
    });
    const VoucherStatusChange change = co_await std::move(reversing);
    auto sending = send(change);
    co_await std::move(sending);
    co_return reversalId;
}

QCoro::Task<void> VoucherRepository::send(VoucherStatusChange change) {
    if (!change.send)
        co_return;
    HttpRequest request =
        HttpRequest::post(actionPath(change.voucherId, change.serverId, change.action));
    request.setHeader("Idempotency-Key", change.idempotencyKey.toUtf8());
    auto sending =
        sendOrQueue(request, statusChange(change), "VoucherRepo: " + change.action + " error ");
    const std::optional<HttpResponse> answer = co_await std::move(sending);
    if (!answer)
        co_return;
    std::optional<QString> reversalServerId;
    if (!change.reversalId.isEmpty()) {
        const JsonValue data = bodyOf(*answer)[QStringLiteral("data")];
        if (data.isObject())
            reversalServerId = idText(data[QStringLiteral("id")]);
    }
    auto storing = m_db.transaction([change, reversalServerId](Session& s) {
        markSynced(s, change.voucherId);
        if (reversalServerId)
            markSynced(s, change.reversalId, reversalServerId);
    });
    co_await std::move(storing);
    log("VoucherRepo: " + change.action + " SUCCESS");
}

QCoro::Task<std::optional<HttpResponse>>
VoucherRepository::sendOrQueue(HttpRequest request, QueuedChange fallback, QString errorLog) {
    const std::shared_ptr<HttpClient> client = m_client ? m_client() : nullptr;
    if (client) {
        try {
            auto sending = client->send(request);
            HttpResponse response = co_await std::move(sending);
            co_return response;
        } catch (const HttpFailure& failure) {
            const auto& response = failure.response();
            log(errorLog +
                (response ? QString::number(response->statusCode) : QStringLiteral("null")) + ": " +
                (response && !response->body.isEmpty() ? response->text() : failure.message()));
        } catch (const std::exception& error) {
            // Whatever went wrong, the local write stands and the change waits
            // in the queue.
            log(errorLog + "null: " + QString::fromUtf8(error.what()));
        }
    }
    auto queueing = m_db.run([fallback](Session& s) { SyncQueueDao::enqueue(s, fallback); });
    co_await std::move(queueing);
    co_return std::nullopt;
}

QCoro::Task<void> VoucherRepository::deleteVoucher(QString id) {
    const bool sending = m_sending.contains(id);
    return m_db.transaction([id, sending](Session& s) {
        const auto voucher = voucherById(s, id);
        if (!voucher)
            throw VoucherValidationException(QStringLiteral("Voucher not found"));
        if (voucher->status != draft)
            throw VoucherValidationException(QStringLiteral("Only draft vouchers can be deleted"));
        if (!voucher->serverId && (sending || SyncQueueDao::hasInFlight(s, entityType, id)))
            throw VoucherBeingSyncedError();
        s.remove(VoucherItem::table(), QStringLiteral("voucher_id = ?"), {id});
        s.remove(Voucher::table(), QStringLiteral("id = ?"), {id});
        // Its creation not sent yet would bring it back.
        SyncQueueDao::removeUnsent(s, entityType, id);
        if (!voucher->serverId)
            return;
        const JsonObject payload{{"server_id", *voucher->serverId}};
        SyncQueueDao::enqueue(
            s, QueuedChange{.entityType = entityType,
                            .entityId = id,
                            .operation = QStringLiteral("delete"),
                            .payload = QString::fromUtf8(JsonValue(payload).serialize()),
                            .endpoint = collection + QLatin1Char('/') +
                                        Endpoints::pathSegment(*voucher->serverId),
                            .method = QStringLiteral("DELETE")});
    });
}

QCoro::Task<std::optional<Voucher>> VoucherRepository::getById(QString id) {
    return m_db.run([id](Session& s) { return voucherById(s, id); });
}

QCoro::Task<QList<VoucherItem>> VoucherRepository::getVoucherItems(QString id) {
    return m_db.run([id](Session& s) { return itemsOf(s, id); });
}

QCoro::Task<std::optional<VoucherWithItems>> VoucherRepository::getVoucherWithItems(QString id) {
    return m_db.run([id](Session& s) -> std::optional<VoucherWithItems> {
        auto voucher = voucherById(s, id);
        if (!voucher)
            return std::nullopt;
        return VoucherWithItems{*voucher, itemsOf(s, id)};
    });
}

std::unique_ptr<Watch<QList<Voucher>>> VoucherRepository::watchAll(std::optional<QString> status,
                                                                   std::optional<QString> type,
                                                                   std::optional<QString> search) {
    QStringList clauses;
    SqlArgs args;
    if (status && !status->isEmpty()) {
        args << *status;
        clauses << QStringLiteral("status = ?%1").arg(args.size());
    }
    if (type && !type->isEmpty()) {
        args << *type;
        clauses << QStringLiteral("type = ?%1").arg(args.size());
    }
    if (search && !search->isEmpty()) {
        args << QStringLiteral("%") + search->toLower() + QStringLiteral("%");
        clauses << QStringLiteral("LOWER(voucher_number) LIKE ?%1").arg(args.size());
    }
    return m_db.watchSelect(Voucher::table(), Query{.where = clauses.join(QStringLiteral(" AND ")),
                                                    .args = args,
                                                    .orderBy = QStringLiteral("created_at DESC")});
}
