#pragma once

#include "core/data/refusals.h"

#include "core/db/app_database.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

class SyncQueueDao;

// The values of a contact as a form enters them. Texts left out are stored
// as NULL by a creation and left as stored by an update.
struct ContactInput {
    // The English name, or the one name the contact has.
    QString name{};
    // The Arabic name, when the contact has one apart.
    std::optional<QString> nameAr{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> address{};
    std::optional<QString> taxNumber{};
    bool isCustomer = false;
    bool isSupplier = false;
    bool isEmployee = false;
    double balance = 0.0;
};

// A contact that has no server id while its creation is being sent cannot be
// deleted: the server is about to hold it and the delete could name no record.
class ContactBeingSyncedError : public BeingSyncedError {
public:
    ContactBeingSyncedError()
        : BeingSyncedError("contact creation in flight") {}
};

// The customers, suppliers and employees (one table, three independent kind
// flags). Every write stores the local row, not synced, and queues its change
// for the tenant server in one transaction. Ids in and out are local ids.
class ContactRepository {
public:
    static inline const QString customerKind = QStringLiteral("customer");
    static inline const QString supplierKind = QStringLiteral("supplier");
    static inline const QString employeeKind = QStringLiteral("employee");

    ContactRepository(AppDatabase& db, SyncQueueDao& queue);

    // Stores a new contact and queues its creation inside the caller's
    // transaction; returns its local id.
    static QString create(Session& session, const ContactInput& contact);
    // Stores a new contact and queues its creation; returns its local id.
    QCoro::Task<QString> create(ContactInput contact);
    // Writes the name, kinds and balance, and the texts that are given, then
    // queues the update; the endpoint names the local id until the server id
    // is known, and the push translates it. No such contact: nothing happens.
    QCoro::Task<void> update(QString id, ContactInput contact);
    // Deletes the row and its changes not yet sent, and queues the deletion
    // when the server holds the contact. Throws ContactBeingSyncedError when
    // its creation is being sent.
    QCoro::Task<void> remove(QString id);

    QCoro::Task<std::optional<Contact>> getById(QString id);
    // The rows a list page asks for at a time.
    static constexpr qint64 pageSize = 100;

    // Contacts by name (then id, so pages never swap equal names). A non-empty
    // `search` keeps rows whose name, phone or e-mail contains it (LIKE, bound;
    // "%" and "_" keep their meaning); `kind` "customer", "supplier" or
    // "employee" keeps that kind, anything else all. `limit` keeps the first
    // rows only: a list reads its pages by growing it.
    std::unique_ptr<Watch<QList<Contact>>> watchAll(std::optional<QString> search = {},
                                                    std::optional<QString> kind = {},
                                                    std::optional<qint64> limit = {});
    std::unique_ptr<Watch<QList<Contact>>> watchEmployees();

    // The list query, for callers that run it in their own session. A search
    // asks the trigram index which rows to test (core/db/text_search.h).
    static Query listQuery(Session& session, const std::optional<QString>& search,
                           const std::optional<QString>& kind, std::optional<qint64> limit = {});

private:
    AppDatabase& m_db;
    SyncQueueDao& m_queue;
};
