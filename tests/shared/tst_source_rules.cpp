// Rules over the source tree that the compiler cannot check: screens style
// widgets through the theme's properties (shared/theme/look.h), never with a
// style sheet or a font size of their own, and a feature's data and providers
// include nothing of its ui/ folder.

#include "support/test_main.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

const QString sourceRoot = QStringLiteral(LUMORA_TEST_DATA_DIR "/../src");

// "file:line: text" for every line under `folder` (relative to src) that
// matches `pattern`, outside the folders `allowed`.
QStringList offences(const QString& folder, const QRegularExpression& pattern,
                     const QStringList& allowed = {}) {
    QStringList found;
    const QString root = sourceRoot + u'/' + folder;
    QDirIterator files(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(sourceRoot).relativeFilePath(path);
        if (std::any_of(allowed.begin(), allowed.end(),
                        [&](const QString& prefix) { return relative.startsWith(prefix); }))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            if (line.trimmed().startsWith(QStringLiteral("//")))
                continue;
            if (pattern.match(line).hasMatch())
                found.append(
                    QStringLiteral("%1:%2: %3").arg(relative).arg(number).arg(line.trimmed()));
        }
    }
    return found;
}

// A style sheet set anywhere.
const QRegularExpression styleSheetCall(QStringLiteral(R"(\bsetStyleSheet\s*\()"));
// A font size written in the code: a sheet's font-size, a literal size given to
// a font, or a size worked out from another font's.
const QRegularExpression fontSizeLiteral(QStringLiteral(
    R"(font-size|setPixelSize\s*\(\s*\d|setPointSizeF?\s*\(\s*\d|(point|pixel)Size(F)?\(\)\s*[-+*/])"));

// An include of a feature's ui/ folder.
const QRegularExpression uiInclude(QStringLiteral(R"(^\s*#\s*include\s*"features/[^"]*/ui/)"));

// The offences of files outside every ui/ folder.
QStringList outsideUi(const QStringList& found) {
    QStringList kept;
    for (const QString& offence : found)
        if (!offence.section(u':', 0, 0).contains(QStringLiteral("/ui/")))
            kept.append(offence);
    return kept;
}

} // namespace

class TestSourceRules : public QObject {
    Q_OBJECT
private slots:
    void sourcesAreThere() { QVERIFY(QDir(sourceRoot + QStringLiteral("/features")).exists()); }

    void noStyleSheetOutsideTheTheme_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("features") << QStringLiteral("features");
        QTest::newRow("shared") << QStringLiteral("shared");
        QTest::newRow("app") << QStringLiteral("app");
    }
    void noStyleSheetOutsideTheTheme() {
        QFETCH(QString, folder);
        const QStringList found =
            offences(folder, styleSheetCall, {QStringLiteral("shared/theme/")});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void noFontSizeOutsideTheTheme_data() { noStyleSheetOutsideTheTheme_data(); }
    void noFontSizeOutsideTheTheme() {
        QFETCH(QString, folder);
        const QStringList found =
            offences(folder, fontSizeLiteral, {QStringLiteral("shared/theme/")});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // A feature's data and providers build without widgets: the texts they
    // name live beside them, never in ui/.
    void noUiIncludeOutsideUi() {
        const QStringList found = outsideUi(offences(QStringLiteral("features"), uiInclude));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void layerRulesCatchTheirCases_data() {
        QTest::addColumn<QString>("offence");
        QTest::addColumn<bool>("caught");
        QTest::newRow("data includes ui")
            << "features/hr/data/hr_status.h:4: #include \"features/hr/ui/hr_texts.h\"" << true;
        QTest::newRow("providers include ui")
            << "features/hr/providers/a.cpp:2: #include \"features/pos/ui/pos_texts.h\"" << true;
        QTest::newRow("ui includes ui")
            << "features/hr/ui/screens/a.cpp:3: #include \"features/hr/ui/hr_texts.h\"" << false;
        QTest::newRow("data includes data")
            << "features/hr/data/a.cpp:3: #include \"features/hr/data/hr_texts.h\"" << false;
    }
    void layerRulesCatchTheirCases() {
        QFETCH(QString, offence);
        QFETCH(bool, caught);
        const QString line = offence.section(u':', 2).trimmed();
        const bool matched = uiInclude.match(line).hasMatch();
        QCOMPARE(!outsideUi(matched ? QStringList{offence} : QStringList{}).isEmpty(), caught);
    }

    // The rules find what they are for.
    void rulesCatchTheirCases_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<bool>("size");
        QTest::newRow("sheet") << "label->setStyleSheet(\"color:red\");" << true << false;
        QTest::newRow("inline size") << "\"font-size:12pt;\"" << false << true;
        QTest::newRow("pixel size") << "font.setPixelSize(12);" << false << true;
        QTest::newRow("point size") << "font.setPointSizeF(9.5);" << false << true;
        QTest::newRow("derived size")
            << "f.setPointSizeF(base.pointSizeF() * 0.8);" << false << true;
        QTest::newRow("role") << "look::setTextRole(label, TextRole::caption);" << false << false;
        QTest::newRow("role size") << "font.setPixelSize(style.pixelSize);" << false << false;
    }
    void rulesCatchTheirCases() {
        QFETCH(QString, line);
        QFETCH(bool, sheet);
        QFETCH(bool, size);
        QCOMPARE(styleSheetCall.match(line).hasMatch(), sheet);
        QCOMPARE(fontSizeLiteral.match(line).hasMatch(), size);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestSourceRules)
#include "tst_source_rules.moc"
