// Contacts and the chart of accounts.

#include "core/sync/data_sync_service.h"
#include "core/sync/document_readers.h"
#include "core/sync/payload_readers.h"
#include "core/sync/pulled_figures.h"

#include "core/utils/log_categories.h"

using namespace PayloadReaders;

namespace {

// Either sign is enough, so one contact can have several roles: type "customer" with is_supplier
// set gives both customer and supplier.
bool kindFlag(const JsonValue& item, const QString& type, const QString& flagKey) {
    return item[QStringLiteral("type")] == JsonValue(type) || flag(item[flagKey]);
}

void writeContact(Session& s, const JsonValue& item, ServerIdMap& map, const QDateTime& now) {
    const LocalizedNames names = localizedNames(item, nameKey);
    ContactsCompanion c;
    // Both names are kept, each screen showing the one of its language.
    c.name = names.en   ? *names.en
             : names.ar ? *names.ar
                        : str(item, QStringLiteral("contact_name")).value_or(QString());
    // Filled only when there is an English name. With Arabic alone, that name has already gone
    // into c.name and this stays empty; with English alone, the plain name_ar field is tried.
    c.nameAr = !names.en  ? std::nullopt
               : names.ar ? names.ar
                          : str(item, QStringLiteral("name_ar"));
    c.phone = DocumentReaders::firstText(item, {QStringLiteral("phone"), QStringLiteral("mobile")});
    c.email = str(item, QStringLiteral("email"));
    c.address = str(item, QStringLiteral("address"));
    c.isCustomer = kindFlag(item, QStringLiteral("customer"), QStringLiteral("is_customer"));
    c.isSupplier = kindFlag(item, QStringLiteral("supplier"), QStringLiteral("is_supplier"));
    c.isEmployee = kindFlag(item, QStringLiteral("employee"), QStringLiteral("is_employee"));
    setWhenGiven(c.balance, pulled_figures::amount(item, QStringLiteral("balance")));
    c.taxNumber = DocumentReaders::firstText(
        item, {QStringLiteral("tax_number"), QStringLiteral("vat_number")});
    c.version = version(item);
    c.synced = true;
    c.updatedAt = now;
    upsertThroughMap(s, Contact::table(), map, serverId(item), echoedLocalIdOf(item), c, now);
}

// Builds the row for one account from a flattened item. The accounts map is only read here, to
// turn the server's parent id into the local one.
AccountsCompanion accountValues(const JsonValue& item, const ServerIdMap& accounts) {
    AccountsCompanion c;
    const QString code =
        DocumentReaders::firstText(item, {QStringLiteral("code"), QStringLiteral("account_code")})
            .value_or(QString());
    c.code = code;
    const LocalizedNames names = localizedNames(item, nameKey);
    const auto localizedName = str(item, QStringLiteral("localized_name"));
    // Tried in order: English, Arabic, localized_name, account_name, and finally the code, which
    // may itself be empty.
    c.name = names.en        ? *names.en
             : names.ar      ? *names.ar
             : localizedName ? *localizedName
                             : str(item, QStringLiteral("account_name")).value_or(code);
    // Unlike for contacts, the Arabic name is kept here even when c.name already uses it: an
    // account with only an Arabic name has it in both columns.
    c.nameAr = names.ar        ? names.ar
               : localizedName ? localizedName
                               : str(item, QStringLiteral("name_ar"));
    const QString type =
        DocumentReaders::firstText(item, {QStringLiteral("type"), QStringLiteral("account_type")})
            .value_or(QStringLiteral("asset"));
    c.type = type;
    // Lower case serves only this comparison, while c.type keeps the server's spelling. "Expense"
    // gives debit and "Revenue" gives credit, but a nature sent by the server wins over both. An
    // account without a type is an asset, hence debit.
    const QString lowerType = type.toLower();
    const bool debitNature =
        lowerType == QLatin1String("asset") || lowerType == QLatin1String("expense");
    c.nature = str(item, QStringLiteral("nature"))
                   .value_or(debitNature ? QStringLiteral("debit") : QStringLiteral("credit"));
    const JsonValue parent = item[QStringLiteral("parent_id")];
    // A missing parent and one not in the map both end at constEnd and leave parentId empty. A
    // parent therefore has to be in the map before its child is read.
    const auto parentId =
        parent.isNull() ? accounts.constEnd() : accounts.constFind(textForm(parent));
    c.parentId = parentId == accounts.constEnd() ? std::nullopt : std::optional(*parentId);
    // Flattened items still carry their children key, so an account with nested accounts is a
    // parent even without the is_parent flag.
    const JsonValue children = item[QStringLiteral("children")];
    c.isParent = flag(item[QStringLiteral("is_parent")]) ||
                 (children.isArray() && !children.toArray().isEmpty());
    c.isSystem = flag(item[QStringLiteral("is_system")]);
    c.defaultFor = str(item, QStringLiteral("default_for"));
    c.subType = str(item, QStringLiteral("sub_type"));
    c.reconcile = flag(item[QStringLiteral("reconcile")]);
    c.deprecated = flag(item[QStringLiteral("deprecated")]);
    setWhenGiven(c.currentBalance, pulled_figures::amount(item, QStringLiteral("current_balance")));
    setWhenGiven(c.openingBalance, pulled_figures::amount(item, QStringLiteral("opening_balance")));
    c.active = activeFromStatus(item);
    c.synced = true;
    return c;
}

} // namespace

// Appends each node before its children, so parents precede their descendants in the output. For
// account 1 holding 2 and 4, with 3 inside 2, the output is 1, 2, 3, 4 and the parent ids of 2, 3
// and 4 become 1, 2 and 1.
void DataSyncService::flattenAccountTree(const JsonArray& nodes, JsonArray& output,
                                         const std::optional<JsonValue>& parentId) {
    for (const JsonValue& node : nodes) {
        // Skipping an entry that is not an object keeps it from reaching the code that reads its
        // fields.
        if (!node.isObject())
            continue;
        JsonObject copy = node.toObject();
        // The nesting overrides any parent_id the node brought along. Top-level nodes get none
        // here and keep their own, which lets a flat list pass through with its parent links
        // intact.
        if (parentId)
            copy.insert(QStringLiteral("parent_id"), *parentId);
        output.append(copy);
        const JsonValue children = node[QStringLiteral("children")];
        if (children.isArray() && !children.toArray().isEmpty())
            flattenAccountTree(children.toArray(), output, node[QStringLiteral("id")]);
    }
}

QCoro::Task<void> DataSyncService::syncContacts() {
    SimplePull pull{
        .timeKey = QStringLiteral("contacts"),
        .path = QStringLiteral("/contacts"),
        .limit = 500,
        .listKey = QStringLiteral("contacts"),
        .tableName = Contact::table().actualTableName(),
        .map = &m_maps.contactIdMap,
        .write = [](Session& s, const JsonValue& item, ServerIdMap& map, const QDateTime& now) {
            // The map handed in is the one named in .map, so the callback needs no captures and
            // does not depend on this coroutine's locals.
            pulled_figures::writeOrRefuse(s, QStringLiteral("contacts"), serverId(item),
                                          [&] { writeContact(s, item, map, now); });
        }};
    co_await runSimplePull(std::move(pull));
}

QCoro::Task<void> DataSyncService::syncAccounts() {
    const QString table = Account::table().actualTableName();
    // Read before the tree is asked for: an account that gets its server id
    // meanwhile is not on it, and stays.
    auto reading = m_db.run([this, table](Session& s) {
        // Filled before any item is written, so that accountValues can find parents stored by an
        // earlier sync.
        fillServerIdMap(s, Account::table(), m_maps.accountIdMap);
        return storedServerIds(s, table);
    });
    const QSet<QString> heldBefore = co_await std::move(reading);

    // Stays empty only if the request throws, and that alone selects the flat list further down.
    // The fallback cannot sit in the handler, because co_await is not allowed inside a catch
    // block.
    std::optional<JsonValue> treeBody;
    try {
        const QString path = QStringLiteral("/accounts/tree");
        const QueryParameters noQuery;
        treeBody = co_await getBody(path, noQuery);
    } catch (const std::exception& error) {
        qCDebug(lcSync).noquote()
            << "DataSync: accounts tree unavailable, reading the flat list: " +
                   QString::fromUtf8(error.what());
    }

    // One time for the whole pull, shared by all the rows it writes.
    const QDateTime now = QDateTime::currentDateTime();
    QSet<QString> pulled;
    // Serves both the tree and the pages of the flat list. It captures this coroutine's locals by
    // reference, so it must not run after the coroutine has ended.
    const auto write = [&](Session& s, const JsonArray& list) {
        JsonArray flattened;
        flattenAccountTree(list, flattened, std::nullopt);
        for (const JsonValue& item : flattened) {
            const QString id = serverId(item);
            // Recorded before the write is tried, so an account whose write does not go through
            // still counts as present on the server.
            pulled.insert(id);
            pulled_figures::writeOrRefuse(s, QStringLiteral("accounts"), id, [&] {
                // accountValues is evaluated before upsertThroughMap starts, so it sees the map as
                // the preceding items left it. This is where the parent-first order of the
                // flattened list matters.
                upsertThroughMap(s, Account::table(), m_maps.accountIdMap, id,
                                 echoedLocalIdOf(item), accountValues(item, m_maps.accountIdMap),
                                 now);
            });
        }
    };
    // Every pull removes the accounts the server no longer holds (the
    // system's own stay).
    const auto remove = [](Session& s, const QSet<QString>& gone) {
        removeByServerIds(s, Account::table().actualTableName(), gone,
                          QStringLiteral("is_system = 0"));
    };

    if (treeBody) {
        // The tree comes whole, in one answer.
        if (!treeBody->isObject())
            co_return;
        // An answer without a usable list ends the sync here: nothing is written or removed, and
        // the flat list is not tried.
        const auto list = checkedList(*treeBody, QStringLiteral("accounts"), QStringLiteral("data"),
                                      QStringLiteral("accounts"));
        if (!list)
            co_return;
        co_await m_db.transaction([&](Session& s) { write(s, *list); });
        // Must follow the writes, because `pulled` is filled by them. With an empty `pulled`,
        // accounts the server still holds would look gone.
        co_await m_db.transaction(
            [&](Session& s) { remove(s, removableServerIds(s, table, heldBefore, pulled)); });
        co_return;
    }

    // Reached only when the tree request failed. Here the removal is left to the paged pull, which
    // receives the table and the same remove function.
    PagedPull pull{
        .kind = QStringLiteral("accounts"),
        .path = QStringLiteral("/accounts"),
        .pageSize = 500,
        .items =
            [](const JsonValue& body) {
                return readList(body, QStringLiteral("accounts"), QStringLiteral("data"));
            },
        .firstPageWithout = PagedPull::FirstPage::missingEnds,
        .writePage = write,
        .removalTable = table,
        .removeUnpulled = remove,
    };
    auto run = runPagedPull(std::move(pull));
    // Awaited before returning, since the write callback refers to `pulled`, `now` and other state
    // of this coroutine.
    co_await run;
}
