#pragma once

#include "core/data/refusals.h"
#include "core/db/app_database.h"
#include "features/accounting/data/accounting_texts.h"

#include <qcoro/qcorotask.h>

#include <QHash>

#include <memory>
#include <optional>
#include <stdexcept>

// The values of an account as the account form enters them. The four
// optional texts are stored as given, by a creation and by an update alike:
// none stores none (an edit that clears the parent or the role clears it).
struct AccountInput {
    QString code{};
    QString name{};
    std::optional<QString> nameAr{};
    QString type{};   // "asset", "liability", "equity", "revenue" or "expense"
    QString nature{}; // "debit" or "credit"
    std::optional<QString> parentId{};
    bool isParent = false;
    std::optional<QString> defaultFor{};
    std::optional<QString> subType{};
    bool reconcile = false;
    bool deprecated = false;
    double openingBalance = 0.0;
};

// A system account cannot be deleted.
class AccountIsSystemException : public RefusedError {
public:
    AccountIsSystemException()
        : RefusedError("AccountIsSystemException", AccountingTexts::current().cannotDeleteSystem) {}
};

// An account with active children cannot be deleted.
class AccountHasChildrenException : public RefusedError {
public:
    AccountHasChildrenException()
        : RefusedError("AccountHasChildrenException",
                       AccountingTexts::current().cannotDeleteWithChildren) {}
};

// An account that voucher lines name (of any voucher, draft or approved)
// cannot be deleted: its vouchers would name an account that is gone.
class AccountHasLinesException : public RefusedError {
public:
    AccountHasLinesException()
        : RefusedError("AccountHasLinesException",
                       AccountingTexts::current().cannotDeleteWithLines) {}
};

// The chart of accounts: lookups by id, code and default role, the account
// form's writes (each stores the row, not synced, and queues its change in one
// transaction) and the live lists of the chart. Ids in and out are local ids;
// the queued payloads name accounts by local id and the push translates them.
class AccountRepository {
public:
    // The roles stored in `default_for`.
    static inline const QString mainCash = QStringLiteral("main_cash");
    static inline const QString mainBank = QStringLiteral("main_bank");
    static inline const QString bank = QStringLiteral("bank");
    static inline const QString pettyCash = QStringLiteral("petty_cash");
    static inline const QString salesRevenue = QStringLiteral("sales_revenue");
    static inline const QString accountsReceivable = QStringLiteral("accounts_receivable");
    static inline const QString accountsPayable = QStringLiteral("accounts_payable");
    static inline const QString inventory = QStringLiteral("inventory");
    static inline const QString vatInput = QStringLiteral("vat_input");
    static inline const QString capital = QStringLiteral("capital");
    // The member of an account's update that took its role away: the
    // account the role moved to.
    static inline const QString roleMovedTo = QStringLiteral("role_moved_to_id");

    AccountRepository(AppDatabase& db);

    // The account with that id, active or not.
    QCoro::Task<std::optional<Account>> getById(QString id);
    // The active account with exactly that code; more than one fails
    // (DatabaseException) rather than choosing.
    QCoro::Task<std::optional<Account>> getByCode(QString code);
    // The active account playing `role` (selectRoleHolder's choice when
    // several do).
    QCoro::Task<std::optional<Account>> getDefaultAccount(QString role);

    // Stores a new account (current balance = opening balance) and queues its
    // creation; returns its local id. An account given a role takes it from
    // any other account holding it, whose update is queued after (see
    // roleMovedTo), in the same transaction; so does update().
    QCoro::Task<QString> create(AccountInput account);
    // Writes the account's values (the current balance stays) and queues the
    // update. Throws NotFoundError for an unknown id.
    QCoro::Task<void> update(QString id, AccountInput account);
    // Marks the account inactive and queues the deletion; an unknown id does
    // nothing. Throws AccountIsSystemException, AccountHasChildrenException or
    // AccountHasLinesException, writing and queuing nothing.
    QCoro::Task<void> remove(QString id);
    // Active accounts whose parent is `id`.
    QCoro::Task<qint64> countChildren(QString id);

    // Active accounts by code then name; a non-empty `search` keeps those whose
    // name, Arabic name or code contains it (LIKE).
    std::unique_ptr<Watch<QList<Account>>> watchAll(std::optional<QString> search = {});
    // Active roots by type, code and name.
    std::unique_ptr<Watch<QList<Account>>> watchRoots();
    std::unique_ptr<Watch<QList<Account>>> watchRootsByType(QString type);
    std::unique_ptr<Watch<QList<Account>>> watchByType(QString type,
                                                       std::optional<QString> search = {});
    std::unique_ptr<Watch<QList<Account>>> watchChildren(QString parentId);

    // Session forms, for callers with their own transaction.
    static std::optional<Account> selectById(Session& session, const QString& id);
    static std::optional<Account> selectByCode(Session& session, const QString& code);
    static std::optional<Account> selectDefault(Session& session, const QString& role);
    // The account holding `role` (only an active one when `activeOnly`).
    // Several may hold it (a role moved on one till while another still held
    // it as before): an active one before an inactive one, then the lowest
    // code, then the lowest id; the choice is logged. None when none holds it.
    static std::optional<Account> selectRoleHolder(Session& session, const QString& role,
                                                   bool activeOnly);
    static qint64 selectChildCount(Session& session, const QString& id);
    // The chart's reads: active roots (within a type when given), the
    // active children of one account, the active accounts matching a search
    // (within a type when given), and the number of active children of every
    // account that has any, in one grouped read.
    static QList<Account> selectRoots(Session& session, const std::optional<QString>& type);
    static QList<Account> selectChildren(Session& session, const QString& parentId);
    static QList<Account> selectMatching(Session& session, const std::optional<QString>& type,
                                         const std::optional<QString>& search);
    static QHash<QString, int> selectChildCounts(Session& session);

private:
    AppDatabase& m_db;
};
