// Rules over the source tree that the compiler cannot check: screens style
// widgets through the theme's properties (shared/theme/look.h), never with a
// style sheet, a font size or an alpha of their own; widgets read a status
// through its table rather than comparing its stored text; a feature's
// data and providers include nothing of its ui/ folder; and no request path
// is put together from text: Endpoints::path builds every one from its
// segments.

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

// An alpha written in the code rather than named by the theme
// (look::translucent), as a fraction or as an integer out of 255.
const QRegularExpression alphaLiteral(QStringLiteral(R"(\bsetAlphaF?\s*\([^;]*\d)"));

// A status's stored text compared with a text: the words of the status tables
// (core/data/status_table.h) and the server's names of an order on its way.
const QString statusWords = QStringLiteral(
    "pending|confirmed|processing|delivered|completed|cancelled|refunded|draft|approved|"
    "received|sent|partial|paid|posted|reversed|present|absent|late|half_day|leave|in_progress");
const QRegularExpression statusCompared(
    QStringLiteral(
        R"re((==|!=)\s*(u8?|QLatin1String(View)?\s*\(\s*|QStringLiteral\s*\(\s*|QString\s*\(\s*)?"(%1)"|"(%1)"\s*\)?\s*(==|!=))re")
        .arg(statusWords));

// A request path put together as text: a path literal ("/hr/pay", never
// with a space, which tells a log line) joined to something with "+", a
// literal ending in a "/" for something to follow, a "/" character joined,
// or a path literal with a place for arg().
const QRegularExpression pathConcatenated(QStringLiteral("\"/[A-Za-z][^\" ]*\"\\s*\\)?\\s*\\+|"
                                                         "\\+\\s*(QStringLiteral\\s*\\(\\s*|"
                                                         "QLatin1String\\s*\\(\\s*|"
                                                         "u8?)?\"/[A-Za-z]|"
                                                         "\"[^\" ]*[A-Za-z0-9_-]/\"|"
                                                         "QLatin1Char\\('/'\\)\\s*\\+|"
                                                         "\\+\\s*QLatin1Char\\('/'\\)|"
                                                         "u'/'\\s*\\+|"
                                                         "\\+\\s*u'/'|"
                                                         "\"/[A-Za-z][^\" ]*%\\d"));
// Where paths are made as text and are no request's: the builder itself,
// the route table's locations and the screens, whose paths are routes.
const QStringList pathsOfTheirOwn = {QStringLiteral("core/api/endpoints.cpp"),
                                     QStringLiteral("core/router/")};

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

// The offences of files that build widgets: a feature's ui/ folder, shared and
// the frame.
QStringList inWidgets(const QStringList& found) {
    QStringList kept;
    for (const QString& offence : found) {
        const QString path = offence.section(u':', 0, 0);
        if (!path.startsWith(QStringLiteral("features/")) || path.contains(QStringLiteral("/ui/")))
            kept.append(offence);
    }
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

    void noAlphaOutsideTheTheme_data() { noStyleSheetOutsideTheTheme_data(); }
    void noAlphaOutsideTheTheme() {
        QFETCH(QString, folder);
        const QStringList found = offences(folder, alphaLiteral, {QStringLiteral("shared/theme/")});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // A widget turns a stored status into its value (statusFromWire and the
    // area's …StatusOf) and reads the table's label, hue and icon.
    void noStatusTextComparedInWidgets_data() { noStyleSheetOutsideTheTheme_data(); }
    void noStatusTextComparedInWidgets() {
        QFETCH(QString, folder);
        const QStringList found = inWidgets(offences(folder, statusCompared));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // A feature's data and providers build without widgets: the texts they
    // name live beside them, never in ui/.
    void noUiIncludeOutsideUi() {
        const QStringList found = outsideUi(offences(QStringLiteral("features"), uiInclude));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // A record's id reaches a request only as one segment of a built path.
    void noRequestPathPutTogether_data() {
        QTest::addColumn<QString>("folder");
        QTest::newRow("features") << QStringLiteral("features");
        QTest::newRow("core") << QStringLiteral("core");
        QTest::newRow("shared") << QStringLiteral("shared");
        QTest::newRow("app") << QStringLiteral("app");
    }
    void noRequestPathPutTogether() {
        QFETCH(QString, folder);
        const QStringList found = outsideUi(offences(folder, pathConcatenated, pathsOfTheirOwn));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void pathRuleCatchesItsCases_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("caught");
        QTest::newRow("literal then id")
            << ".endpoint = QStringLiteral(\"/hr/salary/store/\") + target," << true;
        QTest::newRow("id between literals")
            << "QStringLiteral(\"/hr/payroll/list/\") + key + QStringLiteral(\"/approve\")" << true;
        QTest::newRow("id then literal") << "key + QStringLiteral(\"/approve\")" << true;
        QTest::newRow("prefix constant")
            << "const QString root = QStringLiteral(\"/purchase/order/\");" << true;
        QTest::newRow("slash joined") << "return collection + QLatin1Char('/') + id;" << true;
        QTest::newRow("slash char") << "return u'/' + name;" << true;
        QTest::newRow("arg") << "QStringLiteral(\"/vouchers/%1/approve\").arg(id)" << true;
        QTest::newRow("plain literal")
            << ".endpoint = QStringLiteral(\"/product/store\")," << false;
        QTest::newRow("built") << "Endpoints::requiredPath({u\"hr\", u\"salary\", u\"store\", id})"
                               << false;
        QTest::newRow("log line")
            << "log(\"SyncEngine: PERMANENT fail \" + tag(row) + \" of voucher/\" + id);" << false;
        QTest::newRow("split") << "endpoint.split(QLatin1Char('/'));" << false;
    }
    void pathRuleCatchesItsCases() {
        QFETCH(QString, line);
        QFETCH(bool, caught);
        QCOMPARE(pathConcatenated.match(line).hasMatch(), caught);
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
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<bool>("status");
        QTest::newRow("sheet") << "label->setStyleSheet(\"color:red\");" << true << false << false
                               << false;
        QTest::newRow("inline size") << "\"font-size:12pt;\"" << false << true << false << false;
        QTest::newRow("pixel size") << "font.setPixelSize(12);" << false << true << false << false;
        QTest::newRow("point size")
            << "font.setPointSizeF(9.5);" << false << true << false << false;
        QTest::newRow("derived size")
            << "f.setPointSizeF(base.pointSizeF() * 0.8);" << false << true << false << false;
        QTest::newRow("role") << "look::setTextRole(label, TextRole::caption);" << false << false
                              << false << false;
        QTest::newRow("role size")
            << "font.setPixelSize(style.pixelSize);" << false << false << false << false;
        QTest::newRow("alpha") << "tint.setAlphaF(0.12);" << false << false << true << false;
        QTest::newRow("alpha chosen")
            << "ground.setAlphaF(selected ? 0.08 : 0.04);" << false << false << true << false;
        QTest::newRow("alpha worked out") << "inactive.setAlphaF(0.4 + 0.6 * (dark ? 1 : 0.4));"
                                          << false << false << true << false;
        QTest::newRow("integer alpha") << "hover.setAlpha(14);" << false << false << true << false;
        QTest::newRow("integer alpha chosen")
            << "ink.setAlpha(pressed ? 200 : 120);" << false << false << true << false;
        QTest::newRow("integer alpha kept")
            << "ink.setAlpha(ground.alpha());" << false << false << false << false;
        QTest::newRow("alpha scaled")
            << "glow.setAlphaF(glow.alphaF() * pulse);" << false << false << false << false;
        QTest::newRow("alpha role") << "look::translucent(colors.primary, look::Alpha::tint);"
                                    << false << false << false << false;
        QTest::newRow("status latin")
            << "if (status == QLatin1String(\"approved\"))" << false << false << false << true;
        QTest::newRow("status literal")
            << "if (s == u\"refunded\")" << false << false << false << true;
        QTest::newRow("status first")
            << "return \"cancelled\" != order.status;" << false << false << false << true;
        QTest::newRow("status word of a text")
            << "label->setText(u\"pending\");" << false << false << false << false;
        QTest::newRow("other word")
            << "if (method == QLatin1String(\"cash\"))" << false << false << false << false;
        QTest::newRow("status value")
            << "if (*known == OrderStatus::refunded)" << false << false << false << false;
    }
    void rulesCatchTheirCases() {
        QFETCH(QString, line);
        QFETCH(bool, sheet);
        QFETCH(bool, size);
        QFETCH(bool, alpha);
        QFETCH(bool, status);
        QCOMPARE(styleSheetCall.match(line).hasMatch(), sheet);
        QCOMPARE(fontSizeLiteral.match(line).hasMatch(), size);
        QCOMPARE(alphaLiteral.match(line).hasMatch(), alpha);
        QCOMPARE(statusCompared.match(line).hasMatch(), status);
    }

    // The status rule reads widgets only: data compares the stored texts at
    // its edge.
    void statusRuleReadsWidgets_data() {
        QTest::addColumn<QString>("offence");
        QTest::addColumn<bool>("caught");
        QTest::newRow("feature ui")
            << "features/contacts/ui/widgets/a.cpp:3: if (s == u\"sent\")" << true;
        QTest::newRow("shared") << "shared/widgets/a.cpp:3: if (s == u\"sent\")" << true;
        QTest::newRow("frame") << "app/shell/a.cpp:3: if (s == u\"sent\")" << true;
        QTest::newRow("feature data")
            << "features/purchasing/data/a.h:3: if (s == u\"sent\")" << false;
        QTest::newRow("feature providers")
            << "features/dashboard/providers/a.cpp:3: if (s == u\"draft\")" << false;
    }
    void statusRuleReadsWidgets() {
        QFETCH(QString, offence);
        QFETCH(bool, caught);
        QCOMPARE(!inWidgets({offence}).isEmpty(), caught);
    }
};

LUMORA_TEST_GUILESS_MAIN(TestSourceRules)
#include "shared/theme/alpha.h"
#include "tst_source_rules.moc"
