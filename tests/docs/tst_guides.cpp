// The guides a newcomer opens first -- the README, every guide in docs/ and
// the simulator's README -- start with a heading, and every relative link in
// them leads to a file of the tree and, with an anchor, to a heading there.

#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString treeRoot = QDir::cleanPath(QStringLiteral(LUMORA_TEST_DATA_DIR "/.."));

QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n');
}

// The lines of a guide outside its fenced code blocks, each without its
// inline code spans unless `keepCode`; a fence's lines read as empty.
QStringList prose(const QStringList& lines, bool keepCode = false) {
    static const QRegularExpression fence(QStringLiteral(R"(^ {0,3}(```|~~~))"));
    static const QRegularExpression code(QStringLiteral("`[^`]*`"));
    QStringList kept;
    bool inFence = false;
    for (QString line : lines) {
        if (fence.match(line).hasMatch()) {
            inFence = !inFence;
            kept.append(QString());
        } else {
            kept.append(inFence ? QString() : keepCode ? line : line.remove(code));
        }
    }
    return kept;
}

const QRegularExpression headingLine(QStringLiteral(R"(^ {0,3}(#{1,6}) +(\S.*?)\s*#*\s*$)"));

// The anchors a guide's headings get, as the repository's web view makes
// them: lower case, punctuation but hyphens and underscores dropped, spaces
// as hyphens, a repeated one numbered from 1.
QSet<QString> anchorsOf(const QStringList& lines) {
    static const QRegularExpression dropped(QStringLiteral(R"([^\w\- ])"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> anchors;
    QHash<QString, int> seen;
    for (const QString& line : prose(lines, true)) {
        const QRegularExpressionMatch heading = headingLine.match(line);
        if (!heading.hasMatch())
            continue;
        QString anchor = heading.captured(2).toLower().remove(dropped).replace(u' ', u'-');
        const int repeats = seen[anchor]++;
        anchors.insert(repeats ? anchor + u'-' + QString::number(repeats) : anchor);
    }
    return anchors;
}

// What is wrong with the guide at `path` (relative to `root`): a first line
// that is no heading, and each relative link that leads nowhere, as
// "line N: target".
QStringList faultsOf(const QString& root, const QString& path) {
    static const QRegularExpression link(QStringLiteral(R"(\]\(([^)]*)\))"));
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QDir tree(root);
    const QStringList lines = linesOf(tree.filePath(path));
    if (lines.isEmpty())
        return {QStringLiteral("cannot be read")};
    QStringList faults;
    if (!headingLine.match(lines.first()).hasMatch())
        faults.append(QStringLiteral("starts without a heading: ") + lines.first());
    const QString folder = QFileInfo(path).path();
    const QStringList text = prose(lines);
    for (qsizetype i = 0; i < text.size(); ++i) {
        for (const QRegularExpressionMatch& found : link.globalMatch(text[i])) {
            const QString target = found.captured(1);
            if (scheme.match(target).hasMatch())
                continue;
            const QString file = target.section(u'#', 0, 0);
            const QString anchor = target.contains(u'#') ? target.section(u'#', 1) : QString();
            const QString linked = file.isEmpty() ? path : QDir::cleanPath(folder + u'/' + file);
            const QString at = QStringLiteral("line %1: %2").arg(i + 1).arg(target);
            if (file.isEmpty() && anchor.isEmpty())
                faults.append(at);
            else if (linked.startsWith(QStringLiteral("../")) ||
                     !QFileInfo::exists(tree.filePath(linked)))
                faults.append(at);
            else if (!anchor.isEmpty() &&
                     !(linked.endsWith(QStringLiteral(".md")) &&
                       anchorsOf(linesOf(tree.filePath(linked))).contains(anchor)))
                faults.append(at);
        }
    }
    return faults;
}

} // namespace

class TestGuides : public QObject {
    Q_OBJECT
private slots:
    void guidesAreWhole_data() {
        QTest::addColumn<QString>("path");
        QStringList guides{QStringLiteral("README.md"),
                           QStringLiteral("tools/tenant-sim/README.md")};
        for (const QString& name : QDir(treeRoot + QStringLiteral("/docs"))
                                       .entryList({QStringLiteral("*.md")}, QDir::Files))
            guides.append(QStringLiteral("docs/") + name);
        QVERIFY(guides.size() > 3);
        for (const QString& guide : std::as_const(guides))
            QTest::newRow(qPrintable(guide)) << guide;
    }
    void guidesAreWhole() {
        QFETCH(QString, path);
        const QStringList faults = faultsOf(treeRoot, path);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The check finds what it is for, in a small tree: a guide at the root and
    // one in a folder beside a file it links to.
    void faultsAreFound_data() {
        QTest::addColumn<QString>("guide"); // docs/guide.md
        QTest::addColumn<QStringList>("faults");
        const QString head = QStringLiteral("# Guide\n\n## Layout: the tree\n\n");
        QTest::newRow("whole")
            << head + "The [README](../README.md), [its part](../README.md#how-to-run), "
                      "[this](#layout-the-tree), [a file](notes.txt), "
                      "[the web](https://example.com/x y)."
            << QStringList{};
        QTest::newRow("no space after the mark") << "#Guide\n"
                                                 << QStringList{"starts without a heading: #Guide"};
        QTest::newRow("a heading only further down")
            << "Text first.\n\n# Guide\n"
            << QStringList{"starts without a heading: Text first."};
        QTest::newRow("a space in the target")
            << head + "The [README](../ README.md)." << QStringList{"line 5: ../ README.md"};
        QTest::newRow("no such file") << head + "See [x](tools.md) and\n[y](../docs/notes.txt)."
                                      << QStringList{"line 5: tools.md"};
        QTest::newRow("outside the tree")
            << head + "[up](../../README.md)" << QStringList{"line 5: ../../README.md"};
        QTest::newRow("no such heading")
            << head + "[a](../README.md#how-to-build) [b](#layout) [c](notes.txt#x) [d]()"
            << QStringList{"line 5: ../README.md#how-to-build", "line 5: #layout",
                           "line 5: notes.txt#x", "line 5: "};
        QTest::newRow("code is no link")
            << head + "`[a](gone.md)`\n```\n[b](gone.md)\n# not a heading\n```\n[c](#not-a-heading)"
            << QStringList{"line 10: #not-a-heading"};
        QTest::newRow("code in a heading")
            << head +
                   "## The `scripts/run` keyring\n[a](#the-scriptsrun-keyring) [b](#the--keyring)"
            << QStringList{"line 6: #the--keyring"};
        QTest::newRow("a repeated heading numbered")
            << head + "## Layout: the tree\n[a](#layout-the-tree-1) [b](#layout-the-tree-2)"
            << QStringList{"line 6: #layout-the-tree-2"};
    }
    void faultsAreFound() {
        QFETCH(QString, guide);
        QFETCH(QStringList, faults);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const auto write = [&](const QString& path, const QByteArray& text) {
            QDir(tree.path()).mkpath(QFileInfo(path).path());
            QFile file(tree.filePath(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        write(QStringLiteral("README.md"), "# Shop\n\n## How to run\n");
        write(QStringLiteral("docs/notes.txt"), "notes");
        write(QStringLiteral("docs/guide.md"), guide.toUtf8());
        QCOMPARE(faultsOf(tree.path(), QStringLiteral("docs/guide.md")), faults);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestGuides)
#include "tst_guides.moc"
