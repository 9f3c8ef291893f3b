/*
 * Hands values to SQLite's bind calls and, in the destructor, readies the statement for its next
 * run. Each result code goes through check(), so a failed bind doesn't stop the later ones and
 * shows up in error().
 */
#include "core/db/statement_binder.h"

#include <sqlite3.h>

// The order matters: bound texts point into m_texts, so the bindings go before the bytes they
// refer to.
StatementBinder::~StatementBinder() {
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_texts.clear();
}

void StatementBinder::bind(int index, const QString& value) {
    // Bound without a copy: the UTF-8 bytes live as long as the binder.
    const QByteArray& utf8 = m_texts.emplace_back(value.toUtf8());
    // When the vector grows, its byte arrays move but their heap data stays put, so earlier
    // bindings remain valid.
    check(sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC));
}

void StatementBinder::bind(int index, qint64 value) {
    check(sqlite3_bind_int64(m_statement, index, value));
}

void StatementBinder::bind(int index, double value) {
    check(sqlite3_bind_double(m_statement, index, value));
}

void StatementBinder::bind(int index, const QDateTime& value) {
    if (value.isValid())
        bind(index, qint64(value.toSecsSinceEpoch()));
    else
        bindNull(index);
}

void StatementBinder::bind(int index, const SqlValue& value) {
    std::visit(
        [&](const auto& v) {
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                bindNull(index);
            else
                bind(index, v);
        },
        value);
}

void StatementBinder::bindNull(int index) {
    check(sqlite3_bind_null(m_statement, index));
}
