/*
 * Stores accounts in the local database and queues each change for the server. Creating, updating
 * and removing each run in one transaction that writes the row as not synced and then queues the
 * matching payload, so neither is kept without the other. A saved account that takes a role then
 * has it cleared on the other holders, after its own change is queued. One-off selects and watches
 * build their queries with the same helpers, so both give the same rows in the same order.
 */
#include "features/accounting/data/account_repository.h"

#include "core/data/repository_support.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"

#include <QUuid>

namespace {

const QString accountEntity = QStringLiteral("account");
const QString accountsCollection = QStringLiteral("/accounts");
const QString byCodeThenName = QStringLiteral("code ASC, name ASC");
// `%1` becomes the number of one bound argument, so a single pattern serves all three columns:
// with number 2 each comparison reads `LIKE ?2`.
const QString searchClause = QStringLiteral("(name LIKE ?%1 OR name_ar LIKE ?%1 OR code LIKE ?%1)");

const ChangeRoute accountCreate{.operation = QStringLiteral("create"),
                                .endpoint = accountsCollection,
                                .method = QStringLiteral("POST")};
const ChangeRoute accountUpdate{.operation = QStringLiteral("update"),
                                .endpoint = accountsCollection,
                                .method = QStringLiteral("PUT")};
const ChangeRoute accountDelete{.operation = QStringLiteral("delete"),
                                .endpoint = accountsCollection,
                                .method = QStringLiteral("DELETE")};

// The members both payloads share, after the account's own id.
void appendValues(JsonObject& payload, const AccountInput& a, double openingBalance) {
    payload.insert(QStringLiteral("code"), a.code);
    payload.insert(QStringLiteral("name"), a.name);
    // Optional members are inserted whether set or not, so an update also tells the server which
    // ones were cleared.
    payload.insert(QStringLiteral("name_ar"), jsonOrNull(a.nameAr));
    payload.insert(QStringLiteral("type"), a.type);
    payload.insert(QStringLiteral("nature"), a.nature);
    payload.insert(QStringLiteral("parent_id"), jsonOrNull(a.parentId));
    payload.insert(QStringLiteral("is_parent"), a.isParent);
    payload.insert(QStringLiteral("default_for"), jsonOrNull(a.defaultFor));
    payload.insert(QStringLiteral("sub_type"), jsonOrNull(a.subType));
    payload.insert(QStringLiteral("reconcile"), a.reconcile);
    payload.insert(QStringLiteral("deprecated"), a.deprecated);
    // Passed apart from the input, whose own balance has not been rounded: row and payload must
    // carry the same amount.
    payload.insert(QStringLiteral("opening_balance"), openingBalance);
}

// Whether any voucher line, of a voucher in any status, names the account.
bool hasLines(Session& s, const QString& id) {
    // EXISTS yields 1 or 0 and can stop at the first matching line, so the answer needs no count.
    return sqlToInteger(s.scalar(
               QStringLiteral("SELECT EXISTS (SELECT 1 FROM voucher_items WHERE account_id = ?1)"),
               {id})) != 0;
}

// Builds the full row of a new account. `opening` is the rounded balance, not the one in the
// input.
AccountsCompanion newRow(const QString& id, const AccountInput& a, double opening,
                         const QDateTime& now) {
    auto row = AccountsCompanion::insert(id, a.code, a.name, a.type, a.nature);
    row.nameAr = a.nameAr;
    row.parentId = a.parentId;
    row.isParent = a.isParent;
    row.defaultFor = a.defaultFor;
    row.subType = a.subType;
    row.reconcile = a.reconcile;
    row.deprecated = a.deprecated;
    row.openingBalance = opening;
    // A new account has no movements yet, so its current balance starts at the opening one.
    row.currentBalance = opening;
    row.synced = false;
    row.createdAt = now;
    return row;
}

// An update writes just the fields assigned here; the rest, such as the creation time, keep their
// stored values. A column added to the input must therefore be assigned here as well as in
// newRow(), inputOf() and appendValues().
AccountsCompanion changedRow(const AccountInput& a, double opening) {
    AccountsCompanion row;
    row.code = a.code;
    row.name = a.name;
    row.type = a.type;
    row.nature = a.nature;
    row.isParent = a.isParent;
    row.reconcile = a.reconcile;
    row.deprecated = a.deprecated;
    row.openingBalance = opening;
    row.synced = false;
    // None clears: the row holds what the payload sends.
    row.nameAr = a.nameAr;
    row.parentId = a.parentId;
    row.defaultFor = a.defaultFor;
    row.subType = a.subType;
    return row;
}

// Turns a stored account back into input form, so that moveRoleTo() can send another account's
// complete payload through appendValues().
AccountInput inputOf(const Account& a) {
    return AccountInput{.code = a.code,
                        .name = a.name,
                        .nameAr = a.nameAr,
                        .type = a.type,
                        .nature = a.nature,
                        .parentId = a.parentId,
                        .isParent = a.isParent,
                        .defaultFor = a.defaultFor,
                        .subType = a.subType,
                        .reconcile = a.reconcile,
                        .deprecated = a.deprecated,
                        .openingBalance = a.openingBalance};
}

// The role moves to `holder`: every other account holding it, active or not,
// loses it. Each removal is queued after the holder's own change and names
// the holder (AccountRepository::roleMovedTo), so the push sends it once the
// holder has reached the server, never before, and fails it with the
// holder's creation when the server refuses that: the server never holds the
// role on no account.
void moveRoleTo(Session& s, const QString& holder, const std::optional<QString>& role) {
    // Saving an account without a role takes no role from others.
    if (!role || role->isEmpty())
        return;
    // The holder's own row already carries the role by now, so it has to be left out or it would
    // lose the role it just received. For example, when B is saved with the role A holds, this
    // finds A alone.
    const QList<Account> others =
        s.select(Account::table(),
                 {.where = QStringLiteral("default_for = ? AND id <> ?"), .args = {*role, holder}});
    for (const Account& other : others) {
        AccountInput cleared = inputOf(other);
        cleared.defaultFor.reset();
        AccountsCompanion row;
        // Assigning an empty optional writes NULL; leaving the field unassigned would keep the old
        // role. Locally just the role and the sync flag change, while the payload below carries
        // every member.
        row.defaultFor = std::nullopt;
        row.synced = false;
        s.update(Account::table(), row, QStringLiteral("id = ?"), {other.id});
        JsonObject payload{{"id", other.id}};
        appendValues(payload, cleared, other.openingBalance);
        payload.insert(AccountRepository::roleMovedTo, holder);
        queueChange(s, accountEntity, other.id, accountUpdate, payload);
    }
}

// `column` becomes part of the SQL text, so it must be a fixed column name; only `value` is bound.
std::optional<Account> activeWhere(Session& session, const QString& column, const QString& value) {
    return session.selectSingle(
        Account::table(),
        {.where = QStringLiteral("active = 1 AND %1 = ?").arg(column), .args = {value}});
}

// Numbered parameters in `clauses` must match the order of `args`, because the search pattern is
// added as the last argument and takes the next number.
Query listQuery(QStringList clauses, SqlArgs args, const std::optional<QString>& search,
                const QString& orderBy) {
    // Removed accounts stay in the table with active = 0, and this keeps them out of the lists.
    // The clause has no parameter, so it shifts no numbers.
    clauses.prepend(QStringLiteral("active = 1"));
    if (search && !search->isEmpty()) {
        // The pattern is added before the size is read, so the size is its number. With type
        // "asset" and search "ca", the arguments are "asset" and "%ca%" and the clause uses ?2;
        // without a type it uses ?1. An empty search adds no clause.
        args << QStringLiteral("%") + *search + QStringLiteral("%");
        clauses << searchClause.arg(args.size());
    }
    return Query{.where = clauses.join(QStringLiteral(" AND ")), .args = args, .orderBy = orderBy};
}

// Roots have no parent; a parent of '' (as some pulls store it) is none.
Query rootsQuery(const std::optional<QString>& type) {
    const QString noParent = QStringLiteral("(parent_id IS NULL OR parent_id = '')");
    if (type)
        return listQuery({noParent, QStringLiteral("type = ?1")}, {*type}, {}, byCodeThenName);
    // Without a type the roots of all types come together, so they are grouped by type before code
    // and name.
    return listQuery({noParent}, {}, {}, QStringLiteral("type ASC, code ASC, name ASC"));
}

Query childrenQuery(const QString& parentId) {
    return listQuery({QStringLiteral("parent_id = ?1")}, {parentId}, {}, byCodeThenName);
}

Query matchingQuery(const std::optional<QString>& type, const std::optional<QString>& search) {
    if (type)
        return listQuery({QStringLiteral("type = ?1")}, {*type}, search, byCodeThenName);
    return listQuery({}, {}, search, byCodeThenName);
}

} // namespace

AccountRepository::AccountRepository(AppDatabase& db)
    : m_db(db) {}

// Finds removed accounts too, unlike selectByCode(): there is no condition on `active`.
std::optional<Account> AccountRepository::selectById(Session& session, const QString& id) {
    return session.selectSingle(Account::table(),
                                {.where = QStringLiteral("id = ?"), .args = {id}});
}

std::optional<Account> AccountRepository::selectByCode(Session& session, const QString& code) {
    return activeWhere(session, QStringLiteral("code"), code);
}

std::optional<Account> AccountRepository::selectDefault(Session& session, const QString& role) {
    return selectRoleHolder(session, role, true);
}

// Several accounts may hold one role, so the order decides which is taken: active before inactive,
// then the lowest code, then the id to settle equal codes. With 1000 inactive and 1100 and 1200
// active, 1100 is taken even when `activeOnly` is false. More than one holder is logged, not
// treated as an error.
std::optional<Account> AccountRepository::selectRoleHolder(Session& session, const QString& role,
                                                           bool activeOnly) {
    const QList<Account> holders = session.select(
        Account::table(), {.where = activeOnly ? QStringLiteral("active = 1 AND default_for = ?")
                                               : QStringLiteral("default_for = ?"),
                           .args = {role},
                           .orderBy = QStringLiteral("active DESC, code ASC, id ASC")});
    if (holders.isEmpty())
        return std::nullopt;
    if (holders.size() > 1) {
        QStringList codes;
        for (const Account& holder : holders)
            codes.append(holder.code);
        qCWarning(lcDb).noquote() << holders.size() << "accounts hold the role" << role << "("
                                  << codes.join(QStringLiteral(", ")) << "): taking"
                                  << holders.front().code << holders.front().name;
    }
    return holders.front();
}

// Counts direct, active children only, so a parent whose children have all been removed can be
// removed itself.
qint64 AccountRepository::selectChildCount(Session& session, const QString& id) {
    return session.count(Account::table(), QStringLiteral("active = 1 AND parent_id = ?"), {id});
}

QCoro::Task<std::optional<Account>> AccountRepository::getById(QString id) {
    // The lambda keeps its own copy of the id, since a reference to the parameter would not
    // outlast this call.
    return m_db.run([id](Session& s) { return selectById(s, id); });
}

QCoro::Task<std::optional<Account>> AccountRepository::getByCode(QString code) {
    return m_db.run([code](Session& s) { return selectByCode(s, code); });
}

QCoro::Task<std::optional<Account>> AccountRepository::getDefaultAccount(QString role) {
    return m_db.run([role](Session& s) { return selectDefault(s, role); });
}

QCoro::Task<qint64> AccountRepository::countChildren(QString id) {
    return m_db.run([id](Session& s) { return selectChildCount(s, id); });
}

QCoro::Task<QString> AccountRepository::create(AccountInput account) {
    // The id is made here rather than by the server, so the row, the payload and the caller can
    // all use it at once.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime now = QDateTime::currentDateTime();
    return m_db.transaction([id, now, account](Session& s) {
        // Rounded once, before both uses, so the stored row and the queued payload agree.
        const double opening = money::roundedToBase(s, account.openingBalance);
        s.insert(Account::table(), newRow(id, account, opening, now));
        JsonObject payload{{"local_id", id}};
        appendValues(payload, account, opening);
        queueChange(s, accountEntity, id, accountCreate, payload);
        // Must follow queueChange(): the role removals it queues have to come after the creation
        // of the account they name.
        moveRoleTo(s, id, account.defaultFor);
        return id;
    });
}

QCoro::Task<void> AccountRepository::update(QString id, AccountInput account) {
    return m_db.transaction([id, account](Session& s) {
        const double opening = money::roundedToBase(s, account.openingBalance);
        // Zero changed rows means the id is unknown. The throw comes before anything is queued, so
        // the server is never sent an update for a missing account.
        if (s.update(Account::table(), changedRow(account, opening), QStringLiteral("id = ?"),
                     {id}) == 0)
            throw NotFoundError(QStringLiteral("no account %1").arg(id));
        JsonObject payload{{"id", id}};
        appendValues(payload, account, opening);
        queueChange(s, accountEntity, id, accountUpdate, payload);
        moveRoleTo(s, id, account.defaultFor);
    });
}

// Marks the account inactive instead of deleting its row. All checks come before the first write,
// and the first that fails decides which exception the caller gets: system account, then active
// children, then voucher lines.
QCoro::Task<void> AccountRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        const auto stored = selectById(s, id);
        if (!stored) {
            qCDebug(lcDb) << "account delete names no account" << id;
            // An unknown id ends quietly with nothing queued, whereas update() throws for one.
            return;
        }
        if (stored->isSystem)
            throw AccountIsSystemException();
        if (selectChildCount(s, id) > 0)
            throw AccountHasChildrenException();
        if (hasLines(s, id))
            throw AccountHasLinesException();
        // Only these two columns change. The row keeps its role, so selectRoleHolder() can still
        // find it when `activeOnly` is false.
        AccountsCompanion row;
        row.active = false;
        row.synced = false;
        s.update(Account::table(), row, QStringLiteral("id = ?"), {id});
        queueChange(s, accountEntity, id, accountDelete, JsonObject{{"id", id}});
    });
}

std::unique_ptr<Watch<QList<Account>>> AccountRepository::watchAll(std::optional<QString> search) {
    return m_db.watchSelect(Account::table(), listQuery({}, {}, search, byCodeThenName));
}

std::unique_ptr<Watch<QList<Account>>> AccountRepository::watchRoots() {
    return m_db.watchSelect(Account::table(), rootsQuery(std::nullopt));
}

std::unique_ptr<Watch<QList<Account>>> AccountRepository::watchRootsByType(QString type) {
    return m_db.watchSelect(Account::table(), rootsQuery(type));
}

std::unique_ptr<Watch<QList<Account>>>
AccountRepository::watchByType(QString type, std::optional<QString> search) {
    // An absent type matches every type, so with none given this watches the same rows as
    // watchAll().
    return m_db.watchSelect(Account::table(), matchingQuery(type, search));
}

std::unique_ptr<Watch<QList<Account>>> AccountRepository::watchChildren(QString parentId) {
    return m_db.watchSelect(Account::table(), childrenQuery(parentId));
}

QList<Account> AccountRepository::selectRoots(Session& session,
                                              const std::optional<QString>& type) {
    return session.select(Account::table(), rootsQuery(type));
}

QList<Account> AccountRepository::selectChildren(Session& session, const QString& parentId) {
    return session.select(Account::table(), childrenQuery(parentId));
}

QList<Account> AccountRepository::selectMatching(Session& session,
                                                 const std::optional<QString>& type,
                                                 const std::optional<QString>& search) {
    return session.select(Account::table(), matchingQuery(type, search));
}

// Counts the children of all parents in one query, instead of one selectChildCount() per account.
// Parents without active children have no entry, so a lookup must treat a missing key as 0.
QHash<QString, int> AccountRepository::selectChildCounts(Session& session) {
    QHash<QString, int> counts;
    // `parent_id > ''` is true for neither NULL nor '', so roots in both stored forms drop out and
    // form no group of their own.
    const QList<ResultRow> rows = session.customSelect(
        QStringLiteral("SELECT parent_id, COUNT(*) AS children FROM accounts "
                       "WHERE active = 1 AND parent_id > '' GROUP BY parent_id"));
    for (const ResultRow& row : rows)
        counts.insert(row.text(QStringLiteral("parent_id")),
                      int(row.integer(QStringLiteral("children"))));
    return counts;
}
