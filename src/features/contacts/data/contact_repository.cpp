/*
 * Keeps the local contacts table and the queue of changes for the server in step. Creating,
 * updating and removing each run in one transaction: the row is written or deleted first, then
 * queueChange records the matching request with a route and a JSON body, so a failure in either
 * step undoes both. Reading takes a separate path: listQuery turns a search and a kind into
 * conditions, and watchAll runs them again through a database watch. The helpers at the top build
 * rows, bodies and paths, and share the session they are given.
 */
#include "features/contacts/data/contact_repository.h"

#include "core/api/endpoints.h"
#include "core/data/repository_support.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"
#include "core/utils/money.h"
#include "core/utils/ordered_json.h"

#include <QUuid>

namespace {

const QString contactEntity = QStringLiteral("contact");
const QString contactsCollection = QStringLiteral("/contacts");

// Reads through the caller's session, so inside a transaction it sees the writes already made
// there. No row with the id gives an empty optional, which remove relies on to stop early.
std::optional<Contact> contactById(Session& session, const QString& id) {
    return session.selectSingle(Contact::table(),
                                {.where = QStringLiteral("id = ?"), .args = {id}});
}

// "/contacts/<id>": the server id once known, else the local id, which the
// push replaces after the creation has reached the server.
QString recordPath(const Contact& contact) {
    return Endpoints::requiredPath({u"contacts", contact.serverId.value_or(contact.id)});
}

// Texts that were not given leave their key out of the body. The Arabic name is the exception: a
// contact named "Ali" with no Arabic name is sent as "Ali" under both name keys, while newRow
// stores the Arabic name as not given. The balance stays local and is not part of the body.
JsonObject createPayload(const ContactInput& c) {
    JsonObject payload{{"name_ar", c.nameAr.value_or(c.name)}, {"name_en", c.name}};
    if (c.phone)
        payload.insert(QStringLiteral("phone"), *c.phone);
    if (c.email)
        payload.insert(QStringLiteral("email"), *c.email);
    if (c.address)
        payload.insert(QStringLiteral("address"), *c.address);
    payload.insert(QStringLiteral("is_customer"), c.isCustomer);
    payload.insert(QStringLiteral("is_supplier"), c.isSupplier);
    payload.insert(QStringLiteral("is_employee"), c.isEmployee);
    if (c.taxNumber)
        payload.insert(QStringLiteral("tax_number"), *c.taxNumber);
    payload.insert(QStringLiteral("contact_type"), QStringLiteral("individual"));
    return payload;
}

// The keys are the same whichever texts are given. `version` is that of the stored row, which
// update reads back in the same transaction.
JsonObject updatePayload(const ContactInput& c, qint64 version) {
    return JsonObject{
        {"name_ar", c.nameAr.value_or(c.name)},  {"name_en", c.name},
        {"phone", jsonOrNull(c.phone)},          {"email", jsonOrNull(c.email)},
        {"address", jsonOrNull(c.address)},      {"is_customer", c.isCustomer},
        {"is_supplier", c.isSupplier},           {"is_employee", c.isEmployee},
        {"tax_number", jsonOrNull(c.taxNumber)}, {"version", version},
    };
}

ChangeRoute contactRoute(const QString& operation, const QString& endpoint, const QString& method) {
    return ChangeRoute{.operation = operation, .endpoint = endpoint, .method = method};
}

// One `now` fills both times, so a new row has equal creation and update times. The balance is
// rounded to the base currency's digits before it is stored: 10.126 with 2 places becomes 10.13.
ContactsCompanion newRow(const QString& id, const ContactInput& c, const QDateTime& now,
                         int places) {
    auto row = ContactsCompanion::insert(id, c.name);
    row.nameAr = c.nameAr;
    row.phone = c.phone;
    row.email = c.email;
    row.address = c.address;
    row.taxNumber = c.taxNumber;
    row.isCustomer = c.isCustomer;
    row.isSupplier = c.isSupplier;
    row.isEmployee = c.isEmployee;
    row.balance = money::roundedTo(c.balance, places);
    row.synced = false;
    row.createdAt = now;
    row.updatedAt = now;
    return row;
}

// A partial row: the id, server id, version and creation time are not set here, so an update does
// not touch them. Clearing `synced` marks the row as differing from the server until its change is
// sent.
ContactsCompanion changedRow(const ContactInput& c, int places) {
    ContactsCompanion row;
    row.name = c.name;
    row.nameAr = c.nameAr;
    row.isCustomer = c.isCustomer;
    row.isSupplier = c.isSupplier;
    row.isEmployee = c.isEmployee;
    row.balance = money::roundedTo(c.balance, places);
    row.synced = false;
    row.updatedAt = QDateTime::currentDateTime();
    setWhenGiven(row.phone, c.phone);
    setWhenGiven(row.email, c.email);
    setWhenGiven(row.address, c.address);
    setWhenGiven(row.taxNumber, c.taxNumber);
    return row;
}

} // namespace

ContactRepository::ContactRepository(AppDatabase& db, SyncQueueDao& queue)
    : m_db(db)
    , m_queue(queue) {}

// The id is made here, before anything is written, so the row and the queued creation name the
// same contact. Both writes use the caller's session: if either throws, the caller's transaction
// or savepoint takes back the pair, which is how the import loses one bad row and keeps the
// others.
QString ContactRepository::create(Session& s, const ContactInput& contact) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.insert(Contact::table(),
             newRow(id, contact, QDateTime::currentDateTime(), money::baseDecimalPlaces(s)));
    queueChange(s, contactEntity, id,
                contactRoute(QStringLiteral("create"), contactsCollection, QStringLiteral("POST")),
                createPayload(contact));
    return id;
}

// The input is captured by value because the work may run after this function has returned its
// task.
QCoro::Task<QString> ContactRepository::create(ContactInput contact) {
    return m_db.transaction([contact](Session& s) { return create(s, contact); });
}

QCoro::Task<void> ContactRepository::update(QString id, ContactInput contact) {
    return m_db.transaction([id, contact](Session& s) {
        // The count of changed rows doubles as the test for existence. At 0 the function returns
        // before queueing, so no request is made for a contact that is not there.
        if (s.update(Contact::table(), changedRow(contact, money::baseDecimalPlaces(s)),
                     QStringLiteral("id = ?"), {id}) == 0) {
            qCDebug(lcDb) << "contact update names no contact" << id;
            return;
        }
        // Read after the write, for the server id and version the request needs. The dereference
        // relies on the update above having matched this id in the same transaction.
        const Contact stored = *contactById(s, id);
        queueChange(
            s, contactEntity, id,
            contactRoute(QStringLiteral("update"), recordPath(stored), QStringLiteral("PUT")),
            updatePayload(contact, stored.version));
    });
}

QCoro::Task<void> ContactRepository::remove(QString id) {
    return m_db.transaction([id](Session& s) {
        const auto stored = contactById(s, id);
        if (!stored)
            return;
        // Must come before the row is removed and the queue is cleared. With a server id the
        // deletion can name its record, so a change in flight does not matter then.
        if (!stored->serverId && SyncQueueDao::hasInFlight(s, contactEntity, id))
            throw ContactBeingSyncedError();
        s.remove(Contact::table(), QStringLiteral("id = ?"), {id});
        // Its creation and updates not sent yet would bring it back.
        SyncQueueDao::removeUnsent(s, contactEntity, id);
        // With no server id and no change in flight, the creation was still waiting and has just
        // been dropped, so the server has nothing to delete.
        if (!stored->serverId)
            return;
        // Queued after removeUnsent, which goes by entity and id and would otherwise take this
        // deletion away too. The path and body use `stored`, read before the row was deleted.
        queueChange(
            s, contactEntity, id,
            contactRoute(QStringLiteral("delete"), recordPath(*stored), QStringLiteral("DELETE")),
            JsonObject{{"server_id", *stored->serverId}});
    });
}

QCoro::Task<std::optional<Contact>> ContactRepository::getById(QString id) {
    return m_db.run([id](Session& s) { return contactById(s, id); });
}

// A search the trigram index narrows reads the rows it names by rowid and
// sorts them: the unary "+" keeps the planner from walking the name index.
Query ContactRepository::listQuery(Session& session, const std::optional<QString>& search,
                                   const std::optional<QString>& kind,
                                   std::optional<qint64> limit) {
    QStringList clauses;
    SqlArgs args;
    bool narrowed = false;
    if (search && !search->isEmpty()) {
        const ListSearch found = ListSearch::of(session, AppDatabase::contactSearch(), *search);
        // The brackets keep the OR together once other conditions are joined with AND. The pattern
        // stays even when the index narrows the rows, since the index names candidates to test.
        clauses << QStringLiteral(
            "(name LIKE ?1 OR name_ar LIKE ?1 OR phone LIKE ?1 OR email LIKE ?1)");
        args << found.pattern;
        if (found.narrowed()) {
            narrowed = true;
            // The order of `args` fixes the numbers: the pattern is ?1 and the row ids ?2, the 2
            // handed to amongClause. An argument added before these would shift both.
            args << *found.rowids;
            clauses << ListSearch::amongClause(QStringLiteral("rowid"), 2);
        }
    }
    if (kind == customerKind)
        clauses << QStringLiteral("is_customer = 1");
    else if (kind == supplierKind)
        clauses << QStringLiteral("is_supplier = 1");
    else if (kind == employeeKind)
        clauses << QStringLiteral("is_employee = 1");
    // With no search and no known kind, `clauses` is empty and the condition is an empty string,
    // which selects the whole table.
    return Query{.where = clauses.join(QStringLiteral(" AND ")),
                 .args = args,
                 .orderBy = narrowed ? QStringLiteral("+name ASC, id ASC")
                                     : QStringLiteral("name ASC, id ASC"),
                 .limit = limit};
}

std::unique_ptr<Watch<QList<Contact>>> ContactRepository::watchAll(std::optional<QString> search,
                                                                   std::optional<QString> kind,
                                                                   std::optional<qint64> limit) {
    // The query is built inside the callback, so each run asks the search index again and finds
    // contacts added since the last one.
    return m_db.watch<QList<Contact>>(
        {Contact::table().actualTableName()}, [search, kind, limit](Session& s) {
            return s.select(Contact::table(), listQuery(s, search, kind, limit));
        });
}

std::unique_ptr<Watch<QList<Contact>>> ContactRepository::watchEmployees() {
    return watchAll({}, employeeKind);
}
