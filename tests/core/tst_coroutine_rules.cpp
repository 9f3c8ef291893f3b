// No lambda that copies what it captures is made in a statement that awaits
// (docs/architecture.md, "Coroutines"): g++ 12 destroys the copies such a
// lambda holds once more than it made them, so the task is made in a
// statement of its own and awaited by name. The application's and the
// tools' sources are read as text: comments, literals and preprocessor lines
// blanked, then statement by statement, a lambda's body being statements of
// its own.

#include "support/test_main.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString treeRoot = QDir::cleanPath(QStringLiteral(LUMORA_TEST_DATA_DIR "/.."));

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The source with its comments, string and character literals and
// preprocessor lines turned into spaces; line ends stay where they were.
QString codeOf(const QString& text) {
    QString code = text;
    const qsizetype n = text.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < std::min(to, n); ++i)
            if (code[i] != u'\n')
                code[i] = u' ';
    };
    bool lineStart = true;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'\n') {
            lineStart = true;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (lineStart && c == u'#') {
            // A directive, with its continued lines.
            qsizetype end = i;
            while (end < n && (text[end] != u'\n' || (end > 0 && text[end - 1] == u'\\')))
                ++end;
            blank(i, end);
            i = end;
        } else if (c == u'/' && next == u'/') {
            const qsizetype end = text.indexOf(u'\n', i);
            blank(i, end < 0 ? n : end);
            i = end < 0 ? n : end;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? n : end + 2);
            i = end < 0 ? n : end + 2;
            lineStart = false;
        } else if (c == u'"' && i > 0 && text[i - 1] == u'R') {
            // A raw string: R"delimiter( ... )delimiter".
            const qsizetype open = text.indexOf(u'(', i);
            const QString close = u')' + text.mid(i + 1, open - i - 1) + u'"';
            const qsizetype end = open < 0 ? -1 : text.indexOf(close, open);
            blank(i, end < 0 ? n : end + close.size());
            i = end < 0 ? n : end + close.size();
            lineStart = false;
        } else if (c == u'"' || c == u'\'') {
            // A quote inside a number separates its digits (1'000).
            qsizetype word = i;
            while (word > 0 && (isWordChar(text[word - 1]) || text[word - 1] == u'\''))
                --word;
            if (c == u'\'' && word < i && text[word].isDigit()) {
                ++i;
                continue;
            }
            qsizetype end = i + 1;
            while (end < n && text[end] != c && text[end] != u'\n')
                end += text[end] == u'\\' ? 2 : 1;
            blank(i, end + 1);
            i = end + 1;
            lineStart = false;
        } else {
            ++i;
            lineStart = false;
        }
    }
    return code;
}

// Reads a C++ text statement by statement and notes every lambda that
// copies what it captures in a statement that also awaits.
class Reader {
public:
    explicit Reader(const QString& text)
        : m_code(codeOf(text)) {}

    // "line N: [captures]" for each such lambda.
    QStringList found() {
        m_found.clear();
        qsizetype at = 0;
        while (at < m_code.size())
            at = statements(at);
        return m_found;
    }

private:
    struct Statement {
        bool awaits = false;
        // The copying lambdas made in it: their lines and captures.
        QStringList copying;
    };

    QChar at(qsizetype i) const { return i < m_code.size() ? m_code[i] : QChar(); }

    qsizetype skipSpace(qsizetype i) const {
        while (i < m_code.size() && m_code[i].isSpace())
            ++i;
        return i;
    }

    // Just past the bracket that closes the one at `open`.
    qsizetype pastClosing(qsizetype open) const {
        int depth = 0;
        for (qsizetype i = open; i < m_code.size(); ++i) {
            const QChar c = m_code[i];
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if ((c == u')' || c == u']' || c == u'}') && --depth == 0)
                return i + 1;
        }
        return m_code.size();
    }

    QString wordAt(qsizetype i) const {
        qsizetype end = i;
        while (end < m_code.size() && isWordChar(m_code[end]))
            ++end;
        return m_code.mid(i, end - i);
    }

    int lineOf(qsizetype i) const { return int(m_code.first(i).count(u'\n')) + 1; }

    // Whether the captures, as written between the brackets, copy anything:
    // a default "=", a name, an initialised name or *this. A reference and
    // the this pointer copy nothing that is destroyed.
    static bool copies(const QString& captures) {
        QStringList parts;
        int depth = 0;
        QString part;
        for (const QChar c : captures) {
            if (c == u'(' || c == u'[' || c == u'{' || c == u'<')
                ++depth;
            else if (c == u')' || c == u']' || c == u'}' || c == u'>')
                --depth;
            if (c == u',' && depth == 0) {
                parts.append(part.trimmed());
                part.clear();
            } else {
                part.append(c);
            }
        }
        parts.append(part.trimmed());
        return std::any_of(parts.begin(), parts.end(), [](const QString& capture) {
            return !capture.isEmpty() && !capture.startsWith(u'&') &&
                   capture != QLatin1String("this");
        });
    }

    // Whether the ")" at `close` ends a C-style cast ("(Work)[id] {...}")
    // rather than a call or a grouping whose value is subscripted: the
    // brackets hold a type's name alone, and no name, call or subscript
    // stands before them.
    bool closesCast(qsizetype close) const {
        qsizetype open = close;
        for (int depth = 0; open >= 0; --open) {
            if (m_code[open] == u')')
                ++depth;
            else if (m_code[open] == u'(' && --depth == 0)
                break;
        }
        if (open < 0)
            return false;
        static const QRegularExpression typeName(
            QStringLiteral(R"(^\s*(const\s+)?[A-Za-z_][\w:]*(\s*<[\w:<>,\s*&()]*>)?)"
                           R"((\s*\bconst\b)?[\s*&]*$)"));
        if (!typeName.match(m_code.mid(open + 1, close - open - 1)).hasMatch())
            return false;
        qsizetype before = open - 1;
        while (before >= 0 && m_code[before].isSpace())
            --before;
        if (before < 0)
            return true;
        const QChar last = m_code[before];
        if (last == u')' || last == u']' || last == u'>')
            return false;
        if (!isWordChar(last))
            return true;
        qsizetype wordStart = before;
        while (wordStart > 0 && isWordChar(m_code[wordStart - 1]))
            --wordStart;
        static const QStringList valueWords{"return", "co_return", "co_await", "co_yield", "throw"};
        return valueWords.contains(m_code.mid(wordStart, before + 1 - wordStart));
    }

    // At `open`, a "[": when it begins a lambda, just past the lambda's
    // body, its captures noted in `statement` and its body read as
    // statements of its own; else -1.
    qsizetype lambdaAt(qsizetype open, Statement& statement) {
        qsizetype before = open - 1;
        while (before >= 0 && m_code[before].isSpace())
            --before;
        // A subscript, an array's size or an attribute.
        static const QStringList valueWords{"return", "co_return", "co_await", "co_yield", "throw"};
        if (before >= 0 && isWordChar(m_code[before])) {
            qsizetype wordStart = before;
            while (wordStart > 0 && isWordChar(m_code[wordStart - 1]))
                --wordStart;
            if (!valueWords.contains(m_code.mid(wordStart, before + 1 - wordStart)))
                return -1;
        }
        if (before >= 0 && m_code[before] == u']')
            return -1;
        if (before >= 0 && m_code[before] == u')' && !closesCast(before))
            return -1;
        if (at(skipSpace(open + 1)) == u'[')
            return -1;
        const qsizetype close = pastClosing(open);
        qsizetype i = skipSpace(close);
        // Attributes of the lambda's call operator ("[c] [[nodiscard]] () {").
        while (at(i) == u'[' && at(skipSpace(i + 1)) == u'[')
            i = skipSpace(pastClosing(i));
        const QString word = wordAt(i);
        const bool lambda = at(i) == u'(' || at(i) == u'{' || at(i) == u'<' ||
                            (at(i) == u'-' && at(i + 1) == u'>') ||
                            word == QLatin1String("mutable") ||
                            word == QLatin1String("constexpr") || word == QLatin1String("noexcept");
        if (!lambda)
            return -1;
        const QString captures = m_code.mid(open + 1, close - open - 2).simplified();
        if (copies(captures))
            statement.copying.append(
                QStringLiteral("line %1: [%2]").arg(lineOf(open)).arg(captures));
        // Parameters, specifiers and a return type up to the body.
        while (i < m_code.size() && m_code[i] != u'{') {
            if (m_code[i] == u'(')
                i = pastClosing(i);
            else
                ++i;
        }
        return i < m_code.size() ? statements(i + 1) : i;
    }

    void end(Statement& statement) {
        if (statement.awaits)
            m_found.append(statement.copying);
        statement = Statement{};
    }

    // Whether a "{" met outside brackets, after `statement` so far, opens a
    // block (a function's, a class's, a control statement's) rather than
    // giving a value ("Pull pull{...}", "= {...}", "return {...}").
    bool opensBlock(qsizetype open, qsizetype statementStart) const {
        qsizetype before = open - 1;
        while (before >= statementStart && m_code[before].isSpace())
            --before;
        if (before < statementStart)
            return true;
        const QChar last = m_code[before];
        if (last == u')' || last == u':')
            return true;
        if (last == u'>') {
            // A function's body after its trailing return type
            // ("auto run() -> Task<int> {"), or a braced temporary of a
            // template type ("std::function<int()>{...}") giving a value.
            static const QRegularExpression trailingType(QStringLiteral(
                R"(\)\s*(const\s*|noexcept\s*|override\s*|final\s*)*->[\w:<>,\s*&()]*$)"));
            if (trailingType.match(m_code.mid(statementStart, open - statementStart)).hasMatch())
                return true;
        }
        if (!isWordChar(last))
            return false;
        qsizetype wordStart = before;
        while (wordStart > statementStart && isWordChar(m_code[wordStart - 1]))
            --wordStart;
        static const QStringList blockWords{"else",     "do",       "try",  "const",
                                            "noexcept", "override", "final"};
        if (blockWords.contains(m_code.mid(wordStart, before + 1 - wordStart)))
            return true;
        static const QRegularExpression typeWord(
            QStringLiteral(R"(\b(namespace|class|struct|union|enum)\b)"));
        return typeWord.match(m_code.mid(statementStart, open - statementStart)).hasMatch();
    }

    // Reads statements from `i` to the "}" that closes their block (or the
    // end of the text); just past it.
    qsizetype statements(qsizetype i) {
        Statement statement;
        qsizetype statementStart = i;
        int depth = 0;
        while (i < m_code.size()) {
            const QChar c = m_code[i];
            if (isWordChar(c)) {
                const QString word = wordAt(i);
                if (word == QLatin1String("co_await"))
                    statement.awaits = true;
                i += word.size();
            } else if (c == u'[') {
                const qsizetype past = lambdaAt(i, statement);
                if (past >= 0) {
                    i = past;
                } else {
                    ++depth;
                    ++i;
                }
            } else if (c == u'(' || (c == u'{' && (depth > 0 || !opensBlock(i, statementStart)))) {
                ++depth;
                ++i;
            } else if (c == u'{') {
                end(statement);
                i = statements(i + 1);
                statementStart = i;
            } else if (c == u')' || c == u']' || (c == u'}' && depth > 0)) {
                --depth;
                ++i;
            } else if (c == u'}') {
                end(statement);
                return i + 1;
            } else if (c == u';' && depth == 0) {
                end(statement);
                statementStart = ++i;
            } else {
                ++i;
            }
        }
        end(statement);
        return i;
    }

    const QString m_code;
    QStringList m_found;
};

// "path:line: [captures]" for every such lambda in the C++ files under
// `folder` (relative to the tree's root).
QStringList offences(const QString& folder) {
    QStringList found;
    QDirIterator files(treeRoot + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found.append(path + QStringLiteral(": cannot be read"));
            continue;
        }
        const QString relative = QDir(treeRoot).relativeFilePath(path);
        for (const QString& lambda : Reader(QString::fromUtf8(file.readAll())).found())
            found.append(relative + u':' + lambda.mid(5));
    }
    found.sort();
    return found;
}

} // namespace

class TestCoroutineRules : public QObject {
    Q_OBJECT
private slots:
    void noAwaitingStatementMakesACopyingLambda_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("src") << QStringLiteral("src");
        QTest::newRow("tools") << QStringLiteral("tools");
    }
    void noAwaitingStatementMakesACopyingLambda() {
        QFETCH(QString, folder);
        QVERIFY(QDir(treeRoot + u'/' + folder).exists());
        const QStringList found = offences(folder);
        // One line each: a message of the test's own would be cut short.
        for (const QString& offence : found)
            qWarning().noquote() << offence;
        QVERIFY2(found.isEmpty(),
                 qPrintable(QStringLiteral("%1 such lambdas, named above").arg(found.size())));
    }

    // The check finds what it is for, and only that.
    void copyingLambdasAreFound_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("names copied")
            << "co_return co_await db.transaction([orderId, items, reason, note](Session& s) {\n"
               "    return processRefund(s, orderId, items, reason, note);\n"
               "});"
            << QStringList{"line 1: [orderId, items, reason, note]"};
        QTest::newRow("initialised, a line below the await")
            << "if (removes)\n"
               "    heldBefore = co_await m_db.run(\n"
               "        [table = pull.removalTable](Session& s) { return ids(s, table); });"
            << QStringList{"line 3: [table = pull.removalTable]"};
        QTest::newRow("the this pointer and a name")
            << "const QSet<QString> held = co_await m_db.run([this, table](Session& s) {\n"
               "    return ids(s, table);\n"
               "});"
            << QStringList{"line 1: [this, table]"};
        QTest::newRow("copies by default, of the object, after a reference default")
            << "co_await run([=] { return a; });\n"
               "co_await run([*this]() mutable { go(); });\n"
               "co_await run([&, id] { return id; });\n"
               "co_await run([args...] { return sum(args...); });"
            << QStringList{"line 1: [=]", "line 2: [*this]", "line 3: [&, id]",
                           "line 4: [args...]"};
        QTest::newRow("before the await, in one expression")
            << "send([id] { return id; }, co_await next());" << QStringList{"line 1: [id]"};
        QTest::newRow("in a value given to the awaited call")
            << "co_await runSimplePull(Pull{.items = [kind](const Body& b) { return b; },\n"
               "                            .path = QStringLiteral(\"/list\")});"
            << QStringList{"line 1: [kind]"};
        QTest::newRow("in a condition, not in its block")
            << "if (co_await db.run([id](Session& s) { return has(s, id); })) {\n"
               "    auto f = [id] { return id; };\n"
               "}"
            << QStringList{"line 1: [id]"};
        QTest::newRow("by reference")
            << "co_await run([&] { go(); });\n"
               "co_await run([&items, this](Session& s) { write(s, items); });\n"
               "co_await run([&shown = m_shown]() -> bool { return shown; });\n"
               "co_await run([](int x) { return x; });\n"
               "co_await run(std::move(task), [&]<class T>(T x) { return x; });"
            << QStringList{};
        QTest::newRow("made in a statement of its own")
            << "auto writing = db.transaction([orderId, items](Session& s) {\n"
               "    return processRefund(s, orderId, items);\n"
               "});\n"
               "co_return co_await std::move(writing);"
            << QStringList{};
        QTest::newRow("awaits inside its own body")
            << "auto task = [id]() -> QCoro::Task<void> { co_await send(id); };" << QStringList{};
        QTest::newRow("awaited as it is made")
            << "co_return co_await [id]() -> QCoro::Task<int> { co_return id; }();"
            << QStringList{"line 1: [id]"};
        QTest::newRow("made in the body of an awaited lambda")
            << "co_await m_db.run([&](Session& s) {\n"
               "    const auto f = [id] { return id; };\n"
               "    return f();\n"
               "});\n"
               "QCoro::Task<void> Pull::run() {\n"
               "    auto reading = m_db.run([id] { return id; });\n"
               "    co_await std::move(reading);\n"
               "}"
            << QStringList{};
        QTest::newRow("comments, texts and directives")
            << "// co_await run([x] { go(); });\n"
               "/* co_await run([x] { go(); }); */\n"
               "log(\"co_await [x] { }\", R\"(co_await [x]() { } \")\", 1'000, u'[');\n"
               "#define AWAITED(x) co_await run([x] { go(); })\n"
               "auto f = [x] { return x; };"
            << QStringList{};
        QTest::newRow("subscripts and attributes")
            << "co_await fetch(items[index], list[0]);\n"
               "[[maybe_unused]] const auto [a, b] = co_await pair();\n"
               "co_await run(operator[](1));"
            << QStringList{};
        QTest::newRow("in a braced temporary of a template type")
            << "const int n = std::function<int()>{[c] { return c; }}() + co_await next();"
            << QStringList{"line 1: [c]"};
        QTest::newRow("after a cast")
            << "co_await run((Work)[id] { go(id); });\n"
               "co_return co_await (Work)[id] { go(id); };\n"
               "co_await run((Work const&)[c] { go(c); });\n"
               "co_await run((const Work&)[c] { go(c); });"
            << QStringList{"line 1: [id]", "line 2: [id]", "line 3: [c]", "line 4: [c]"};
        QTest::newRow("with attributes after its captures")
            << "co_await run([c] [[nodiscard]] () { return c; });\n"
               "co_await run([c] [[nodiscard]] [[maybe_unused]] { return c; });\n"
               "co_await run([c]() [[nodiscard]] { return c; });"
            << QStringList{"line 1: [c]", "line 2: [c]", "line 3: [c]"};
        QTest::newRow("blocks after a return type, a template, a call subscripted")
            << "auto run() -> QCoro::Task<std::function<int()>> {\n"
               "    co_await go();\n"
               "}\n"
               "template <class T> struct Box<T*> {\n"
               "    int n;\n"
               "};\n"
               "co_await fetch(rows(1)[0], (list)[0], (a + b)[i]);"
            << QStringList{};
        QTest::newRow("a class, a namespace, a function with its blocks")
            << "namespace sync {\n"
               "struct Pull : Base {\n"
               "    QCoro::Task<void> run() {\n"
               "        auto check = [this, id] { return id; };\n"
               "        if (ready) {\n"
               "            co_await go();\n"
               "        } else {\n"
               "            co_await again([id] { return id; });\n"
               "        }\n"
               "    }\n"
               "};\n"
               "} // namespace sync"
            << QStringList{"line 8: [id]"};
    }
    void copyingLambdasAreFound() {
        QFETCH(QString, code);
        QFETCH(QStringList, found);
        QCOMPARE(Reader(code).found(), found);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestCoroutineRules)
#include "tst_coroutine_rules.moc"
