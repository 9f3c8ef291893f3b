/*
 * Keeps roles, users, tokens and registered businesses in SQLite and settles from them who is
 * calling. The constructor opens the file, installs the busy handler, creates the tables and seeds
 * the demo data, each step relying on the ones before. Passwords are stored as salted SHA-256
 * hashes, which authenticate computes again with the row's salt. A token from issueToken then
 * leads userForToken to the user until revokeToken deletes it. All statements run on the one
 * connection m_db.
 */
#include "tenant_store.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

QString text(const SQLite::Column& column) {
    return QString::fromStdString(column.getString());
}

// The buffer is filled in whole 32-bit words, so the count must be a multiple of 4, or the last
// bytes would stay unset. Each byte becomes two hex digits: 16 bytes give 32 characters.
QString randomHex(int bytes) {
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(data.data()), bytes / 4);
    return QString::fromLatin1(data.toHex());
}

// How long a statement waits for a file another program holds, and the step
// between its tries.
constexpr int busyWaitMs = 60000;
// With these values a wait ends after 60000 / 50 = 1200 sleeps.
constexpr int busyStepMs = 50;

// SQLite's busy handler: another program holding the file (a database browser
// with a transaction open, a second simulator) makes a statement wait for it
// instead of failing with "database is locked". The wait is told once; after
// a minute the statement fails as before.
int waitForBusyFile(void*, int attempts) {
    // SQLite counts the calls anew for each wait, so 0 marks the start of one and the notice is
    // printed once per wait.
    if (attempts == 0)
        QTextStream(stderr) << "tenant-sim: the data file is busy in another program; "
                               "waiting for it\n";
    // At attempt 1200 the product reaches 60000. Returning 0 makes SQLite give up with its busy
    // error; a nonzero value makes it try again.
    if (attempts * busyStepMs >= busyWaitMs)
        return 0;
    // Sleeps on the thread that runs the statement, so that thread does nothing else during the
    // wait.
    QThread::msleep(busyStepMs);
    return 1;
}

} // namespace

TenantStore::TenantStore(const QString& file, const QString& password)
    : m_db(utf8(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE) {
    // Installed before the first statement, so that creating the tables and seeding also wait for
    // a busy file. A connection has a single busy handler: setting a busy timeout later would
    // replace this one.
    sqlite3_busy_handler(m_db.getHandle(), waitForBusyFile, nullptr);
    createSchema();
    seed(password);
}

// Tables that exist are left as they are, so the rows of earlier runs survive. For the same
// reason, a column added here does not reach a file that already has the table.
void TenantStore::createSchema() {
    m_db.exec(R"(
        CREATE TABLE IF NOT EXISTS roles (id INTEGER PRIMARY KEY, name TEXT NOT NULL,
                                          modules TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, f_name TEXT, l_name TEXT,
                                          email TEXT UNIQUE NOT NULL, phone TEXT,
                                          role_id INTEGER NOT NULL REFERENCES roles(id),
                                          salt TEXT NOT NULL, password_hash TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS tokens (token TEXT PRIMARY KEY, user_id INTEGER NOT NULL,
                                           created_at TEXT NOT NULL);
        CREATE TABLE IF NOT EXISTS businesses (subdomain TEXT PRIMARY KEY,
                                               company_name TEXT NOT NULL, owner_name TEXT,
                                               owner_email TEXT NOT NULL, salt TEXT NOT NULL,
                                               password_hash TEXT NOT NULL,
                                               created_at TEXT NOT NULL);
    )");
}

// Runs at every start in one transaction: if a statement throws before the commit, the destructor
// rolls everything back and no half-seeded file remains.
void TenantStore::seed(const QString& password) {
    SQLite::Transaction transaction(m_db);
    const QJsonArray cashierModules{"dashboard", "pos", "order", "product", "contact"};
    // An existing role keeps its stored name and modules, because the insert is ignored when the
    // id is present.
    m_db.exec("INSERT OR IGNORE INTO roles (id, name, modules) VALUES (1, 'Administrator', '[]')");
    SQLite::Statement role(m_db, "INSERT OR IGNORE INTO roles (id, name, modules) "
                                 "VALUES (2, 'Cashier', ?)");
    // SQLiteCpp copies a bound std::string, so a temporary may be passed here and in the other
    // binds.
    role.bind(1, QJsonDocument(cashierModules).toJson(QJsonDocument::Compact).toStdString());
    role.exec();
    struct Demo {
        qint64 id;
        const char* first;
        const char* last;
        const char* email;
        qint64 role;
    };
    for (const Demo& demo : {Demo{1, "Sara", "Haddad", "admin@demo.test", 1},
                             Demo{2, "Omar", "Nasser", "cashier@demo.test", 2}}) {
        // A new salt for each user gives the two demo users different hashes although they share
        // one password.
        const QString salt = randomHex(16);
        // When the id exists, only the salt and the hash are replaced, and they must change
        // together. Names, email, phone and role keep what the file holds.
        SQLite::Statement user(m_db, R"(
            INSERT INTO users (id, f_name, l_name, email, phone, role_id, salt, password_hash)
            VALUES (?, ?, ?, ?, '', ?, ?, ?)
            ON CONFLICT(id) DO UPDATE SET salt = excluded.salt,
                                          password_hash = excluded.password_hash)");
        user.bind(1, static_cast<int64_t>(demo.id));
        user.bind(2, demo.first);
        user.bind(3, demo.last);
        user.bind(4, demo.email);
        user.bind(5, static_cast<int64_t>(demo.role));
        user.bind(6, utf8(salt));
        user.bind(7, utf8(hashPassword(password, salt)));
        user.exec();
    }
    transaction.commit();
}

// The salt goes before the password, and seed, authenticate and registerBusiness all depend on
// that order. Changing the recipe would leave stored business hashes that no longer match, since
// only the demo users are hashed anew at each start.
QString TenantStore::hashPassword(const QString& password, const QString& salt) {
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Accepts the email or the first name without regard to case; SQLite's built-in lower() folds
// ASCII letters only. The first row found decides, and no match and a wrong password both return
// none.
std::optional<TenantStore::User> TenantStore::authenticate(const QString& emailOrName,
                                                           const QString& password) {
    SQLite::Statement query(m_db, "SELECT id, f_name, l_name, email, phone, role_id, salt, "
                                  "password_hash FROM users WHERE lower(email) = lower(?) "
                                  "OR lower(f_name) = lower(?)");
    query.bind(1, utf8(emailOrName));
    query.bind(2, utf8(emailOrName));
    if (!query.executeStep())
        return std::nullopt;
    // Columns are read by their place in the SELECT: 6 is the salt and 7 the hash. A change to the
    // column list must be carried over to these indexes and to the User below.
    if (hashPassword(password, text(query.getColumn(6))) != text(query.getColumn(7)))
        return std::nullopt;
    return User{query.getColumn(0).getInt64(), text(query.getColumn(1)),
                text(query.getColumn(2)),      text(query.getColumn(3)),
                text(query.getColumn(4)),      query.getColumn(5).getInt64()};
}

// The token is 64 hex digits from the system's random generator. It is stored before it is
// returned, so it works from the caller's next request.
QString TenantStore::issueToken(qint64 userId) {
    const QString token = randomHex(32);
    SQLite::Statement insert(m_db, "INSERT INTO tokens (token, user_id, created_at) "
                                   "VALUES (?, ?, ?)");
    insert.bind(1, utf8(token));
    insert.bind(2, static_cast<int64_t>(userId));
    insert.bind(3, utf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)));
    insert.exec();
    return token;
}

// The join needs both rows, so a token whose user has been deleted gives none, just as an unknown
// token does.
std::optional<TenantStore::User> TenantStore::userForToken(const QString& token) {
    SQLite::Statement query(m_db, "SELECT u.id, u.f_name, u.l_name, u.email, u.phone, u.role_id "
                                  "FROM tokens t JOIN users u ON u.id = t.user_id "
                                  "WHERE t.token = ?");
    query.bind(1, utf8(token));
    if (!query.executeStep())
        return std::nullopt;
    return User{query.getColumn(0).getInt64(), text(query.getColumn(1)),
                text(query.getColumn(2)),      text(query.getColumn(3)),
                text(query.getColumn(4)),      query.getColumn(5).getInt64()};
}

// Deleting a token that is not stored removes no rows and is no error, so a repeated call does no
// harm.
void TenantStore::revokeToken(const QString& token) {
    SQLite::Statement remove(m_db, "DELETE FROM tokens WHERE token = ?");
    remove.bind(1, utf8(token));
    remove.exec();
}

// The modules are kept as a JSON array in a text column. An unknown role and a role with an empty
// array both return an empty list, so a caller cannot tell them apart.
QStringList TenantStore::roleModules(qint64 roleId) {
    SQLite::Statement query(m_db, "SELECT modules FROM roles WHERE id = ?");
    query.bind(1, static_cast<int64_t>(roleId));
    QStringList modules;
    if (query.executeStep()) {
        const QJsonArray list = QJsonDocument::fromJson(text(query.getColumn(0)).toUtf8()).array();
        for (const auto& module : list)
            modules.append(module.toString());
    }
    return modules;
}

// Collects the ids first, then looks up each role's name and modules with statements of their own.
// The result is in ascending order of id.
QList<TenantStore::Role> TenantStore::roles() {
    SQLite::Statement query(m_db, "SELECT id FROM roles ORDER BY id");
    QList<qint64> ids;
    while (query.executeStep())
        ids.append(query.getColumn(0).getInt64());
    QList<Role> roles;
    for (const qint64 id : ids) {
        SQLite::Statement name(m_db, "SELECT name FROM roles WHERE id = ?");
        name.bind(1, static_cast<int64_t>(id));
        if (name.executeStep())
            roles.append({id, text(name.getColumn(0)), roleModules(id)});
    }
    return roles;
}

bool TenantStore::isSubdomainTaken(const QString& subdomain) {
    // "demo" counts as taken although no row in businesses holds it.
    if (subdomain == QLatin1String("demo"))
        return true;
    SQLite::Statement query(m_db, "SELECT 1 FROM businesses WHERE subdomain = ?");
    query.bind(1, utf8(subdomain));
    return query.executeStep();
}

// Looks among business owners and tenant users alike, ignoring case, so the email of a demo user
// cannot be registered either. The two placeholders take the same value.
bool TenantStore::isOwnerEmailTaken(const QString& email) {
    SQLite::Statement query(m_db, "SELECT 1 FROM businesses WHERE lower(owner_email) = lower(?) "
                                  "UNION SELECT 1 FROM users WHERE lower(email) = lower(?)");
    query.bind(1, utf8(email));
    query.bind(2, utf8(email));
    return query.executeStep();
}

// Expects a request that has already been checked. A missing field is bound as empty text, not
// NULL, so the NOT NULL columns would not stop it, while a taken subdomain breaks the primary key
// and throws. The password is stored only as a hash, next to its salt.
void TenantStore::registerBusiness(const QJsonObject& request) {
    const QString salt = randomHex(16);
    SQLite::Statement insert(m_db, "INSERT INTO businesses (subdomain, company_name, owner_name, "
                                   "owner_email, salt, password_hash, created_at) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, utf8(request.value("subdomain").toString()));
    insert.bind(2, utf8(request.value("company_name").toString()));
    insert.bind(3, utf8(request.value("name").toString()));
    insert.bind(4, utf8(request.value("email").toString()));
    insert.bind(5, utf8(salt));
    insert.bind(6, utf8(hashPassword(request.value("password").toString(), salt)));
    insert.bind(7, utf8(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)));
    insert.exec();
}
