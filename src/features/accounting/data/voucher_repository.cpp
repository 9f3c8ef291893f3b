/*
 * Keeps vouchers and their lines in the local database, moves account balances as vouchers are
 * approved or reversed, and brings the changes to the server. A creation, approval or reversal
 * goes through writeThenSend: one transaction checks, writes and queues it and returns a
 * VoucherSend, which send() then posts directly if it may go at once; otherwise it waits in the
 * queue for the push. A deletion is only queued. The functions whose names end in "In" work inside
 * the caller's transaction, so a refusal they throw undoes the whole change. Creating a draft
 * leaves the balances alone.
 */
#include "features/accounting/data/voucher_repository.h"

#include "core/api/endpoints.h"
#include "core/data/repository_support.h"
#include "core/db/text_search.h"
#include "core/sync/payload_readers.h"
#include "core/sync/push_local_effects.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/accounting_texts.h"

#include <QUuid>

namespace {

const QString entityType = QStringLiteral("voucher");
const QString collection = QStringLiteral("/vouchers");
// Below this a cash account counts as negative.
constexpr double cashFloor = -0.001;

// Serves both as the id of new rows and as the idempotency key of queued changes. Ids are made
// locally, so a voucher can be stored and referred to before the server has seen it.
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

// Money enters the first-named account for these types.
bool entersFirstAccount(const QString& type) {
    return type == QLatin1String("RV") || type == QLatin1String("DN") ||
           type == QLatin1String("EV");
}

// The body of a creation request and whether it may be sent directly. When `sendable` is false the
// payload is queued all the same, and only the direct request is held back.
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
        const ServerReference contact =
            serverReferenceTo(s, QStringLiteral("contacts"), *contactId);
        // One record without a whole-number server id is enough to keep the whole voucher from
        // being sent directly, so the flag is only ever lowered, here and for each account and
        // cost centre below.
        result.sendable = result.sendable && contact.wholeServerId;
        p.insert(QStringLiteral("contact_id"), contact.value);
    }
    JsonArray lines;
    // Built for every type, even when "items" is not sent: firstWith below takes the account
    // references from here by position, so there must be exactly one entry per item, in the same
    // order.
    for (const VoucherItemInput& item : items) {
        const ServerReference account =
            serverReferenceTo(s, QStringLiteral("accounts"), item.accountId);
        result.sendable = result.sendable && account.wholeServerId;
        JsonObject line{
            {"account_id", account.value},
            {"debit", money::roundedToBase(s, item.debit)},
            {"credit", money::roundedToBase(s, item.credit)},
            {"description", item.description ? JsonValue(*item.description) : JsonValue()}};
        if (item.costCenterId) {
            const ServerReference centre =
                serverReferenceTo(s, QStringLiteral("cost_centers"), *item.costCenterId);
            result.sendable = result.sendable && centre.wholeServerId;
            line.insert(QStringLiteral("cost_center_id"), centre.value);
        }
        lines.append(JsonValue(std::move(line)));
    }
    // A journal entry, and any voucher of more than two lines (a purchase
    // invoice's inventory and VAT input against payables), goes with its
    // lines: "amount", "account_id" and "contra_account_id" name only two
    // accounts, and the server would post the whole amount to the first.
    if (type == QLatin1String("JV") || items.size() > 2) {
        p.insert(QStringLiteral("items"), JsonValue(std::move(lines)));
        return result;
    }
    p.insert(QStringLiteral("amount"), total);
    // The account reference of the first line with an amount above zero on the wanted side. It is
    // empty when no line has one, and the member is then left out of the payload.
    const auto firstWith = [&](bool debit) -> std::optional<JsonValue> {
        for (qsizetype i = 0; i < items.size(); ++i)
            if ((debit ? items[i].debit : items[i].credit) > 0)
                return lines[i][QStringLiteral("account_id")];
        return std::nullopt;
    };
    // For an "RV" with a debit of 100 on account A and a credit of 100 on account B, "account_id"
    // is A and "contra_account_id" is B. A type that entersFirstAccount does not name gets them
    // the other way round: B first, then A.
    const bool debitFirst = entersFirstAccount(type);
    if (const auto first = firstWith(debitFirst))
        p.insert(QStringLiteral("account_id"), *first);
    if (const auto contra = firstWith(!debitFirst))
        p.insert(QStringLiteral("contra_account_id"), *contra);
    return result;
}

// Copies `collection` while the program starts, so it must stay defined below it: the constants of
// one source file are initialised in the order they are written.
const ChangeRoute createRoute{.operation = QStringLiteral("create"),
                              .endpoint = collection,
                              .method = QStringLiteral("POST")};

// "/vouchers/<id>/<action>": the server id once known, else the local id,
// which the push replaces after the creation has reached the server.
QString actionPath(const QString& id, const std::optional<QString>& serverId,
                   const QString& action) {
    return Endpoints::requiredPath({u"vouchers", serverId.value_or(id), action});
}

// Queues an approval or a reversal in the transaction that made it, to be
// sent directly when online and the server knows the voucher.
VoucherSend queueStatusChange(Session& s, const Voucher& voucher, const QString& action,
                              VoucherStatus status, bool online) {
    // The queued change and the direct request carry the same key, so that if both reach the
    // server they can be recognised as one change.
    const QString key = newId();
    // Without a server id the path still holds the local id, which the server cannot look up, so
    // the change is left to the queue.
    const bool send = online && voucher.serverId.has_value();
    const QString path = actionPath(voucher.id, voucher.serverId, action);
    const ChangeRoute route{
        .operation = QStringLiteral("update"), .endpoint = path, .method = QStringLiteral("POST")};
    // The queue entry is written even when the change is about to be sent directly. Its id travels
    // in the VoucherSend, which ties the direct request to this entry.
    const qint64 queueId = queueChange(s, entityType, voucher.id, route,
                                       JsonObject{{"status", statusWire(status)}}, key, send);
    HttpRequest request = HttpRequest::post(path);
    request.setHeader("Idempotency-Key", key.toUtf8());
    return VoucherSend{
        .voucherId = voucher.id, .action = action, .direct = {queueId, request}, .send = send};
}

// How a line moves its account's balance: by the debit for a debit-nature
// account, by the credit for any other.
double effectOf(const Account& account, double debit, double credit) {
    // A line with debit 100 and credit 30 moves a debit-nature account by +70 and any other by
    // -70. A reversal passes the two amounts swapped and so gets the opposite movement.
    return account.nature == QLatin1String("debit") ? debit - credit : credit - debit;
}

// Rounds before storing, so that the small binary errors of repeated additions do not build up in
// the balance, and marks the account as not synced.
void setBalance(Session& s, const QString& accountId, double balance) {
    AccountsCompanion row;
    row.currentBalance = money::roundedToBase(s, balance);
    row.synced = false;
    s.update(Account::table(), row, QStringLiteral("id = ?"), {accountId});
}

// Changes the status only: the callers check first that the voucher may take it, and they move the
// balances themselves. The row counts as not synced until markSynced runs.
void setStatus(Session& s, const QString& id, VoucherStatus status) {
    VouchersCompanion row;
    row.status = statusWire(status);
    row.synced = false;
    s.update(Voucher::table(), row, QStringLiteral("id = ?"), {id});
}

// Without a server id only the flag is set. An approval's answer uses it that way, for a voucher
// whose server id is known already.
void markSynced(Session& s, const QString& id, const std::optional<QString>& serverId = {}) {
    VouchersCompanion row;
    row.synced = true;
    if (serverId)
        row.serverId = *serverId;
    s.update(Voucher::table(), row, QStringLiteral("id = ?"), {id});
}

// The id of a created record: `data.id` when "data" is an object, else `id`.
std::optional<QString> createdIdIn(const JsonValue& body) {
    if (!body.isObject())
        return std::nullopt;
    // Once "data" is an object only its own "id" counts: if that is missing, the outer "id" is not
    // tried.
    const JsonValue data = body[QStringLiteral("data")];
    return PayloadReaders::idText(data.isObject() ? data[QStringLiteral("id")]
                                                  : body[QStringLiteral("id")]);
}

// An answer without a JSON body becomes a null value, so the code reading it finds no id instead
// of having to handle a missing body.
JsonValue bodyOf(const HttpResponse& response) {
    return response.anyJson().value_or(JsonValue());
}

} // namespace

// Keeps both totals as numbers beside the text, so a caller can show them without parsing the
// message.
VoucherUnbalancedException::VoucherUnbalancedException(double debit, double credit)
    : std::runtime_error(
          ("VoucherUnbalancedException: debit=" + number(debit) + ", credit=" + number(credit))
              .toStdString())
    , totalDebit(debit)
    , totalCredit(credit) {}

// Carries two texts: a fixed English one with the account and the figures, and the message in the
// language current when the exception is made. `before` is the balance ahead of the refused line
// and `effect` is what that line would have added.
CashNegativeBalanceException::CashNegativeBalanceException(const QString& name, const QString& code,
                                                           double before, double effect)
    : RefusedError(("CashNegativeBalanceException: " + name + " (" + code +
                    ") balance=" + number(before) + ", change=" + number(effect))
                       .toStdString(),
                   AccountingTexts::current().cashNegativeBalance)
    , accountName(name)
    , accountCode(code)
    , balance(before)
    , change(effect) {}

// The client comes as a function that send() calls for each change, so a client replaced later is
// picked up without building a new repository.
VoucherRepository::VoucherRepository(AppDatabase& db, ClientSource client, OnlineCheck online)
    : m_db(db)
    , m_client(std::move(client))
    , m_online(std::move(online)) {}

// Not a sequence in spite of its name: it takes the first eight characters of a fresh id, so an id
// starting "3f2a9c1e-" gives "DRAFT-3F2A9C1E". It reads no table and reserves nothing. The number
// stands until a server answer supplies one.
QString VoucherRepository::getNextVoucherNumber() {
    return QStringLiteral("DRAFT-") + newId().left(8).toUpper();
}

// The order of the checks matters. Amounts are tested for being finite before the totals are
// compared, because comparisons with NaN are false and a NaN total would slip past the last check.
// That check looks at the debits alone, since the credits are known to agree by then.
void VoucherRepository::validate(const QList<VoucherItemInput>& items, int places) {
    if (items.isEmpty())
        throw VoucherValidationException(QStringLiteral("Voucher must have at least one item"));
    double debit = 0.0;
    double credit = 0.0;
    for (const auto& item : items) {
        if (!std::isfinite(item.debit) || !std::isfinite(item.credit))
            throw VoucherValidationException(
                QStringLiteral("Voucher amounts must be finite numbers"));
        debit += item.debit;
        credit += item.credit;
    }
    // The totals are compared in the currency's digits, not for equality: as doubles 0.1 + 0.2 is
    // not exactly 0.3, and a balanced voucher would be refused.
    if (!money::agreeWithinHalfUnit(debit, credit, places))
        throw VoucherUnbalancedException(debit, credit);
    if (debit <= 0.0)
        throw VoucherValidationException(QStringLiteral("Voucher total amount must be > 0"));
}

QCoro::Task<QString> VoucherRepository::create(std::optional<QString> description,
                                               QList<VoucherItemInput> items, QString type,
                                               QDateTime voucherDate,
                                               std::optional<QString> contactId) {
    // Checked in the transaction, in the base currency's digits, before
    // anything is written.
    const NewVoucher voucher{.description = std::move(description),
                             .items = std::move(items),
                             .type = std::move(type),
                             .voucherDate = std::move(voucherDate),
                             .contactId = std::move(contactId)};
    // Asked once, before the transaction, and handed in as a plain value, so the work inside the
    // transaction does not need the repository. The returned id is the local one, whether or not
    // the server has answered.
    const bool online = isOnline();
    auto creating =
        writeThenSend([voucher, online](Session& s) { return createIn(s, voucher, online); });
    const VoucherSend change = co_await std::move(creating);
    co_return change.voucherId;
}

QCoro::Task<VoucherSend>
VoucherRepository::writeThenSend(std::function<VoucherSend(Session&)> write) {
    // The repository can be destroyed while the transaction is awaited, so this is taken
    // beforehand and tested before any member is used again.
    const QPointer<QObject> alive = m_lifetime.watch();
    auto writing = m_db.transaction(std::move(write));
    // A refusal thrown in `write` comes out of this wait, so nothing is sent for a change that was
    // not stored.
    const VoucherSend change = co_await std::move(writing);
    // Stored and queued: a repository gone meanwhile leaves the send to the push.
    if (!alive)
        co_return change;
    auto sending = send(change);
    co_await std::move(sending);
    co_return change;
}

namespace {

// The lines of a draft and its queued creation, over a row already written.
VoucherSend writeLinesAndCreation(Session& s, const QString& id, const NewVoucher& voucher,
                                  double total, bool online) {
    // Each amount is rounded the way createPayload rounds it, so the stored lines and the ones
    // sent to the server show the same figures.
    for (const auto& item : voucher.items) {
        auto line = VoucherItemsCompanion::insert(newId(), id, item.accountId, item.accountName);
        line.debit = money::roundedToBase(s, item.debit);
        line.credit = money::roundedToBase(s, item.credit);
        line.description = item.description;
        line.costCenterId = item.costCenterId;
        s.insert(VoucherItem::table(), line);
    }
    CreatePayload built = createPayload(s, voucher.type, voucher.voucherDate, voucher.description,
                                        voucher.contactId, voucher.items, total);
    // The server lists the voucher under it, so that a pull that comes before
    // the creation's answer finds this row.
    built.payload.insert(QStringLiteral("local_id"), id);
    // A sale's local id, which only the push can replace by the server's.
    if (voucher.orderId)
        built.payload.insert(QStringLiteral("order_id"), *voucher.orderId);
    // Both conditions are needed for a direct request. If either fails the creation still goes
    // into the queue below, with the same payload.
    const bool send = built.sendable && online;
    const QString key = newId();
    const qint64 queueId = queueChange(s, entityType, id, createRoute, built.payload, key, send);
    HttpRequest request = HttpRequest::post(collection, JsonValue(built.payload));
    request.setHeader("Idempotency-Key", key.toUtf8());
    return VoucherSend{.voucherId = id,
                       .action = QStringLiteral("create"),
                       .direct = {queueId, request},
                       .send = send};
}

// A voucher naming an account or a contact the server deleted could never
// be sent: it is refused before anything is written.
void requireNamedRecords(Session& s, const NewVoucher& voucher) {
    if (voucher.contactId)
        requireRecord(s, QStringLiteral("contacts"), *voucher.contactId, NamedRecord::contact,
                      *voucher.contactId);
    // The account is looked up by its id. The name is only passed along to describe it, with the
    // id in its place when the line has no name.
    for (const VoucherItemInput& item : voucher.items)
        requireRecord(s, QStringLiteral("accounts"), item.accountId, NamedRecord::account,
                      item.accountName.isEmpty() ? item.accountId : item.accountName);
}

// The values a draft's row takes from a new voucher.
void fillDraftValues(VouchersCompanion& row, const NewVoucher& voucher, double total) {
    // Shared by a new draft and a revised one. The id, number, status and creation time are left
    // out on purpose: a revised draft keeps its own.
    row.contactId = voucher.contactId;
    row.description = voucher.description;
    row.totalAmount = total;
    row.synced = false;
}

// The debit side alone gives the voucher's total, because validate has already established that
// the credits agree with it. The sum is rounded once, at the end.
double debitTotal(Session& s, const NewVoucher& voucher) {
    double totalDebit = 0.0;
    for (const auto& item : voucher.items)
        totalDebit += item.debit;
    return money::roundedToBase(s, totalDebit);
}

} // namespace

// Both checks come before the first insert. The row is written before its lines, which refer to it
// by id, and the queued creation comes last, all in the caller's transaction. The balances stay as
// they are until approveIn runs.
VoucherSend VoucherRepository::createIn(Session& s, const NewVoucher& voucher, bool online) {
    validate(voucher.items, money::baseDecimalPlaces(s));
    requireNamedRecords(s, voucher);
    const double total = debitTotal(s, voucher);
    const QString id = newId();
    auto row =
        VouchersCompanion::insert(id, getNextVoucherNumber(), voucher.type, voucher.voucherDate);
    row.status = statusWire(VoucherStatus::draft);
    fillDraftValues(row, voucher, total);
    row.createdAt = QDateTime::currentDateTime();
    s.insert(Voucher::table(), row);
    return writeLinesAndCreation(s, id, voucher, total, online);
}

// Stores new values for a draft in one of three ways: a new voucher when the old one is gone or no
// longer a draft, a replacement when the server already knows it, or a rewrite of the same row
// when it was never sent. Only the last keeps the id, so callers must go on with the voucherId
// returned.
VoucherSend VoucherRepository::reviseDraftIn(Session& s, const QString& id,
                                             const NewVoucher& voucher, bool online) {
    validate(voucher.items, money::baseDecimalPlaces(s));
    requireNamedRecords(s, voucher);
    const auto held = voucherById(s, id);
    if (!held || statusOf(*held) != VoucherStatus::draft)
        return createIn(s, voucher, online);
    // The creation under way carries the old values. Rewriting the row now would let its answer
    // mark values as synced that the server never received. This must come before removeUnsent
    // below.
    if (!held->serverId && SyncQueueDao::hasInFlight(s, entityType, id))
        throw VoucherBeingSyncedError();
    // The server already holds the old values under its own id, so the old draft is removed, with
    // a deletion queued for the server, and the new values become a separate voucher.
    if (held->serverId) {
        removeDraftIn(s, *held);
        return createIn(s, voucher, online);
    }
    // Not yet sent: the draft's creation is queued again with the new values.
    SyncQueueDao::removeUnsent(s, entityType, id);
    // The old lines go first, since writeLinesAndCreation only adds lines and would otherwise
    // leave the old ones beside the new.
    s.remove(VoucherItem::table(), QStringLiteral("voucher_id = ?"), {id});
    const double total = debitTotal(s, voucher);
    // The row is updated in place, so the draft keeps its number, its creation time and thereby
    // its position in the list.
    VouchersCompanion row;
    row.type = voucher.type;
    row.voucherDate = voucher.voucherDate;
    fillDraftValues(row, voucher, total);
    s.update(Voucher::table(), row, QStringLiteral("id = ?"), {id});
    return writeLinesAndCreation(s, id, voucher, total, online);
}

// Lets a caller store the same voucher repeatedly without making duplicates. With no kept id it
// creates one, with an unchanged draft it writes nothing, and in other cases it revises. A kept
// voucher that was approved or deleted meanwhile ends in a new one, even when `unchanged` is true.
VoucherSend VoucherRepository::storeAgainIn(Session& s, const std::optional<QString>& keptId,
                                            bool unchanged, const NewVoucher& voucher,
                                            bool online) {
    if (!keptId)
        return createIn(s, voucher, online);
    if (unchanged) {
        // The row is read again instead of relying on `unchanged`, which speaks of the values and
        // not of the voucher's status. The result returned here has an empty request, so `send`
        // must be false; the creation queued earlier still stands.
        const auto held = voucherById(s, *keptId);
        if (held && statusOf(*held) == VoucherStatus::draft)
            return VoucherSend{.voucherId = *keptId,
                               .action = QStringLiteral("create"),
                               .direct = {},
                               .send = false};
    }
    return reviseDraftIn(s, *keptId, voucher, online);
}

VoucherSend VoucherRepository::approveIn(Session& s, const QString& id, bool online) {
    const auto voucher = voucherById(s, id);
    if (!voucher)
        throw VoucherValidationException(QStringLiteral("Voucher not found"));
    // Also stops a second approval of the same voucher, which would move the balances again.
    if (statusOf(*voucher) != VoucherStatus::draft)
        throw VoucherValidationException(QStringLiteral("Only draft vouchers can be approved"));
    const QList<VoucherItem> items = itemsOf(s, id);
    if (items.isEmpty())
        throw VoucherValidationException(QStringLiteral("Voucher has no items"));
    // The status is written ahead of the cash check below. If that check throws, the transaction
    // takes back the status and the balances already moved.
    setStatus(s, id, VoucherStatus::approved);
    for (const VoucherItem& item : items) {
        // Read afresh: several lines on one account add up.
        const auto account = AccountRepository::selectById(s, item.accountId);
        // A line whose account is not in the local table moves no balance; the other lines are
        // still applied.
        if (!account)
            continue;
        // Accounts whose code starts with "111" are held to the cash floor. With a debit nature
        // and a balance of 50, a credit of 80 has the effect -80 and would leave -30, so it is
        // refused; a credit of 50 leaves 0 and passes. The small margin in cashFloor keeps a
        // rounding remainder just under zero from counting as negative.
        const double effect = effectOf(*account, item.debit, item.credit);
        if (account->code.startsWith(QLatin1String("111")) &&
            account->currentBalance + effect < cashFloor)
            throw CashNegativeBalanceException(account->name, account->code,
                                               account->currentBalance, effect);
        setBalance(s, account->id, account->currentBalance + effect);
    }
    return queueStatusChange(s, *voucher, QStringLiteral("approve"), VoucherStatus::approved,
                             online);
}

QCoro::Task<void> VoucherRepository::approveVoucher(QString id) {
    const bool online = isOnline();
    auto approving = writeThenSend([id, online](Session& s) { return approveIn(s, id, online); });
    co_await std::move(approving);
}

QCoro::Task<QString> VoucherRepository::reverseVoucher(QString id) {
    // The id is made outside the transaction because it is needed twice: for the rows written
    // inside and as this method's result.
    const QString reversalId = newId();
    const QString reversalNumber = getNextVoucherNumber();
    const QDateTime now = QDateTime::currentDateTime();
    const bool online = isOnline();
    auto reversing = writeThenSend([=](Session& s) {
        // Checked inside the transaction: a second reversal of one voucher
        // would move the balances twice.
        const auto source = voucherById(s, id);
        if (!source)
            throw VoucherValidationException(QStringLiteral("Voucher not found"));
        if (statusOf(*source) != VoucherStatus::approved)
            throw VoucherValidationException(
                QStringLiteral("Only approved vouchers can be reversed"));
        const QList<VoucherItem> items = itemsOf(s, id);
        if (items.isEmpty())
            throw VoucherValidationException(QStringLiteral("Voucher has no items"));
        setStatus(s, id, VoucherStatus::reversed);
        auto row = VouchersCompanion::insert(reversalId, reversalNumber, source->type, now);
        // The reversal is stored as approved at once and never passes through approveIn, because
        // the loop below moves the balances itself.
        row.status = statusWire(VoucherStatus::approved);
        row.contactId = source->contactId;
        row.description = QStringLiteral("Reversal of ") + source->voucherNumber;
        row.totalAmount = source->totalAmount;
        row.createdAt = now;
        row.synced = false;
        s.insert(Voucher::table(), row);
        for (const VoucherItem& item : items) {
            auto line = VoucherItemsCompanion::insert(newId(), reversalId, item.accountId,
                                                      item.accountName);
            // Debit and credit change places. If the source debited a debit-nature account with
            // 100, this line credits 100 and its effect of -100 takes the balance back by the same
            // amount.
            line.debit = item.credit;
            line.credit = item.debit;
            line.description = item.description;
            s.insert(VoucherItem::table(), line);
            // No cash floor: a reversal may take a cash account below zero.
            if (const auto account = AccountRepository::selectById(s, item.accountId))
                setBalance(s, account->id,
                           account->currentBalance + effectOf(*account, item.credit, item.debit));
        }
        // Only the source's change of status is queued; the reversal gets no creation of its own.
        // When the change is sent directly, send() uses `reversalId` to give the new row the
        // server id found in the answer.
        VoucherSend change = queueStatusChange(s, *source, QStringLiteral("reverse"),
                                               VoucherStatus::reversed, online);
        change.reversalId = reversalId;
        return change;
    });
    co_await std::move(reversing);
    co_return reversalId;
}

// Sends a change that is already stored and queued. Returning early loses nothing, since the queue
// entry remains for the push.
QCoro::Task<void> VoucherRepository::send(VoucherSend change) {
    if (!change.send)
        co_return;
    const bool creating = change.action == QLatin1String("create");
    if (creating)
        log("VoucherRepo: POST " + collection +
            " payload=" + QString::fromUtf8(change.direct.request.body.value_or(QByteArray())));
    // Runs on the database worker, in the transaction that completes the row.
    const ConfirmedWrite confirmed =
        [change, creating](Session& s, const HttpResponse& answer) -> std::optional<QString> {
        // The function returns an empty optional to accept the answer, or a text to refuse it.
        // Refusals are returned before any row is marked as synced.
        const JsonValue body = bodyOf(answer);
        if (creating) {
            const std::optional<QString> serverId = createdIdIn(body);
            log("VoucherRepo: SUCCESS serverId=" + serverId.value_or(QStringLiteral("null")));
            if (serverId)
                if (auto refusal =
                        push_effects::serverIdRefusal(s, entityType, change.voucherId, *serverId))
                    return refusal;
            markSynced(s, change.voucherId, serverId);
            push_effects::storeServerNumber(s, entityType, change.voucherId, body);
            return std::nullopt;
        }
        // In the answer to a reversal, "data" describes the new reversing voucher and not the
        // source. An approval has no reversalId, so its "data" is not searched for an id.
        const JsonValue data = body[QStringLiteral("data")];
        const auto reversalServerId = !change.reversalId.isEmpty() && data.isObject()
                                          ? PayloadReaders::idText(data[QStringLiteral("id")])
                                          : std::nullopt;
        if (reversalServerId)
            if (auto refusal = push_effects::serverIdRefusal(s, entityType, change.reversalId,
                                                             *reversalServerId))
                return refusal;
        // Reached only once the reversal's server id, if there is one, has been accepted, so the
        // source is not marked as synced beside a refused reversal.
        markSynced(s, change.voucherId);
        if (reversalServerId) {
            markSynced(s, change.reversalId, reversalServerId);
            push_effects::storeServerNumber(s, entityType, change.reversalId, body);
        }
        return std::nullopt;
    };
    const QString errorLog = creating ? QStringLiteral("VoucherRepo: API error ")
                                      : "VoucherRepo: " + change.action + " error ";
    // The members are read here, before the wait, and none is used after it, so this coroutine
    // does not depend on the repository still existing when the answer comes.
    auto sending =
        sendQueuedChange(m_db, m_client ? m_client() : nullptr, change.direct, confirmed, errorLog);
    const std::optional<HttpResponse> answer = co_await std::move(sending);
    // A creation has already logged its success, with the server id, in the function above. An
    // empty answer logs no success here.
    if (answer && !creating)
        log("VoucherRepo: " + change.action + " SUCCESS");
}

// Expects a draft and leaves the balances alone, since a draft has not moved them. The callers
// check the status and whether a creation is in flight.
void VoucherRepository::removeDraftIn(Session& s, const Voucher& voucher) {
    const QString& id = voucher.id;
    s.remove(VoucherItem::table(), QStringLiteral("voucher_id = ?"), {id});
    s.remove(Voucher::table(), QStringLiteral("id = ?"), {id});
    // Its creation not sent yet would bring it back.
    SyncQueueDao::removeUnsent(s, entityType, id);
    // The server has never confirmed this voucher, so there is nothing to delete there.
    if (!voucher.serverId)
        return;
    const ChangeRoute route{.operation = QStringLiteral("delete"),
                            .endpoint = Endpoints::requiredPath({u"vouchers", *voucher.serverId}),
                            .method = QStringLiteral("DELETE")};
    // The row is already gone, so the server id is written into the change itself. This stays
    // after removeUnsent, which works on the same voucher's queue entries. No direct request is
    // made: the deletion waits for the push.
    queueChange(s, entityType, id, route, JsonObject{{"server_id", *voucher.serverId}});
}

QCoro::Task<void> VoucherRepository::deleteVoucher(QString id) {
    // The checks and the removal share one transaction, so the status or the queue cannot change
    // between them.
    return m_db.transaction([id](Session& s) {
        const auto voucher = voucherById(s, id);
        if (!voucher)
            throw VoucherValidationException(QStringLiteral("Voucher not found"));
        if (statusOf(*voucher) != VoucherStatus::draft)
            throw VoucherValidationException(QStringLiteral("Only draft vouchers can be deleted"));
        // Its creation is out, directly or through the push.
        if (!voucher->serverId && SyncQueueDao::hasInFlight(s, entityType, id))
            throw VoucherBeingSyncedError();
        removeDraftIn(s, *voucher);
    });
}

QCoro::Task<std::optional<Voucher>> VoucherRepository::getById(QString id) {
    return m_db.run([id](Session& s) { return voucherById(s, id); });
}

QCoro::Task<QList<VoucherItem>> VoucherRepository::getVoucherItems(QString id) {
    return m_db.run([id](Session& s) { return itemsOf(s, id); });
}

namespace {

// Reads the voucher, its lines and the account names in one session, so they belong to the same
// state of the database. It returns nothing when the voucher is missing, for instance after a
// deletion while it is watched.
std::optional<VoucherWithItems> voucherWithItems(Session& s, const QString& id) {
    auto voucher = voucherById(s, id);
    if (!voucher)
        return std::nullopt;
    VoucherWithItems read{*voucher, itemsOf(s, id)};
    // One query fetches the names for all lines, and several lines on one account share an entry.
    // An account missing from the table has no entry, so readers of the map must allow for that.
    for (const ResultRow& row : s.customSelect(
             QStringLiteral("SELECT id, name, name_ar FROM accounts WHERE id IN "
                            "(SELECT account_id FROM voucher_items WHERE voucher_id = ?)"),
             {id}))
        read.accounts.insert(
            row.text(QStringLiteral("id")),
            {row.text(QStringLiteral("name")), row.textOrNull(QStringLiteral("name_ar"))});
    return read;
}

} // namespace

QCoro::Task<std::optional<VoucherWithItems>> VoucherRepository::getVoucherWithItems(QString id) {
    return m_db.run([id](Session& s) { return voucherWithItems(s, id); });
}

std::unique_ptr<Watch<std::optional<VoucherWithItems>>>
VoucherRepository::watchVoucherWithItems(QString id) {
    // Lists each table the read uses. Accounts belong here for their names: without them, renaming
    // an account would not refresh an open voucher.
    return m_db.watch<std::optional<VoucherWithItems>>(
        {Voucher::table().actualTableName(), VoucherItem::table().actualTableName(),
         Account::table().actualTableName()},
        [id](Session& s) { return voucherWithItems(s, id); });
}

namespace {

// Newest first; vouchers made in the same second keep the order of the index
// on the creation time, read backwards, so a page never sorts.
const QString voucherListOrder = QStringLiteral("created_at DESC, rowid DESC");

// The list's select over a type given as its stored code. The status, the
// type and the pattern are bound, never spliced. A search the trigram index
// narrows reads the rows it names and sorts them: the unary "+" keeps the
// planner from walking a list index instead.
Query voucherListQuery(Session& session, std::optional<VoucherStatus> status,
                       const std::optional<QString>& type, const QString& search,
                       const RowKeyRange& range, std::optional<qint64> limit) {
    QStringList clauses;
    SqlArgs args;
    // Adds a value and returns its numbered placeholder, so the text and the arguments cannot
    // drift apart. A narrowed search with a status gives ?1 for the pattern, ?2 for the row ids
    // and ?3 for the status.
    const auto bind = [&args](const SqlValue& value) {
        args << value;
        return QStringLiteral("?%1").arg(args.size());
    };
    bool narrowed = false;
    if (!search.isEmpty()) {
        // LIKE ignores the letter case of Latin letters; the lower-cased
        // pattern keeps it so for a Unicode-aware build too.
        const ListSearch found =
            ListSearch::of(session, AppDatabase::voucherSearch(), search.toLower());
        clauses << QStringLiteral("voucher_number LIKE %1").arg(bind(found.pattern));
        // The LIKE clause above stays in place when the index narrows the search, so a row must
        // satisfy both.
        if (found.narrowed()) {
            narrowed = true;
            args << *found.rowids;
            clauses << ListSearch::amongClause(QStringLiteral("rowid"), int(args.size()));
        }
    }
    const QString plus = narrowed ? QStringLiteral("+") : QString();
    if (status)
        clauses << plus + QStringLiteral("status = %1").arg(bind(statusWire(*status)));
    if (type && !type->isEmpty())
        clauses << plus + QStringLiteral("type = %1").arg(bind(*type));
    // The list runs newest first: a window starts at its newest key.
    if (range.from)
        clauses << plus + QStringLiteral("created_at <= %1").arg(bind(*range.from));
    // Both ends are included. As the list runs downwards, `from` is the later time and `to` the
    // earlier one; swapped, they would match nothing unless equal.
    if (range.to)
        clauses << plus + QStringLiteral("created_at >= %1").arg(bind(*range.to));
    // With no filter the condition is "1", which holds for every row. The "+" before the order
    // touches only its first term, created_at, and that is enough to keep the index on it from
    // being used for sorting.
    return Query{.where = clauses.isEmpty() ? QStringLiteral("1") : clauses.join(" AND "),
                 .args = args,
                 .orderBy = plus + voucherListOrder,
                 .limit = limit};
}

} // namespace

std::unique_ptr<Watch<QList<Voucher>>>
VoucherRepository::watchAll(std::optional<VoucherStatus> status, std::optional<QString> type,
                            std::optional<QString> search) {
    // No range and no limit are given, so each run reads the whole filtered list. The query is
    // built again every time, which keeps the search's row ids up to date.
    return m_db.watch<QList<Voucher>>(
        {Voucher::table().actualTableName()}, [status, type, search](Session& s) {
            return s.select(Voucher::table(),
                            voucherListQuery(s, status, type, search.value_or(QString()), {}, {}));
        });
}

// Turns the filter's type into its stored code and shares voucherListQuery with watchAll, so both
// list the same vouchers in the same order.
Query VoucherRepository::listQuery(Session& session, const VoucherFilter& filter,
                                   const RowKeyRange& range, std::optional<qint64> limit) {
    const std::optional<QString> type =
        filter.type ? std::optional(statusWire(*filter.type)) : std::nullopt;
    return voucherListQuery(session, filter.status, type, filter.search, range, limit);
}

QCoro::Task<QList<Voucher>> VoucherRepository::getRows(VoucherFilter filter, RowKeyRange range,
                                                       std::optional<qint64> count) {
    return m_db.run([filter, range, count](Session& s) {
        return s.select(Voucher::table(), listQuery(s, filter, range, count));
    });
}

// Must stay the column that voucherListQuery compares with the range and sorts by first. With any
// other value, windows built from these keys would skip or repeat rows.
SqlValue VoucherRepository::listKey(const Voucher& voucher) {
    return toSql(voucher.createdAt);
}
