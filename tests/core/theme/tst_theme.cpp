/*
 * Checks the theme and language choices, which are kept in a settings file, and the fixed colours
 * and sizes of the design. The notifiers take over their stored values once the event loop runs,
 * so the tests wait for that state and also check what holds before it. Each storage test works on
 * an ini file in a temporary directory of its own, and a new start of the application is played by
 * new objects on the same file.
 */
#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"
#include "core/theme/locale_notifier.h"
#include "core/theme/theme_mode_notifier.h"
#include "core/utils/preferences.h"
#include "support/test_main.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using ColorPair = std::pair<Argb, Argb>;
Q_DECLARE_METATYPE(ColorPair)

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void emptyPreferencesLoadSystemAndNoLanguage() {
        QTemporaryDir dir;
        Preferences preferences(dir.filePath("settings.ini"));
        ThemeModeNotifier theme(preferences);
        LocaleNotifier locale(preferences);
        // Not too late after construction: the load waits for the event loop, which first runs
        // inside wait() below.
        QSignalSpy loaded(&locale, &LocaleNotifier::loadedChanged);
        QVERIFY(!locale.isLoaded());
        QVERIFY(loaded.wait(kTestWaitMs));
        QVERIFY(locale.isLoaded());
        QCOMPARE(locale.state(), std::nullopt);
        QCOMPARE(theme.state(), ThemeMode::system);
    }

    void choicesPersistAcrossStarts_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<ThemeMode>("mode");
        QTest::newRow("dark") << "dark" << ThemeMode::dark;
        QTest::newRow("light") << "light" << ThemeMode::light;
        // A stored text that names no mode falls back to the system's.
        QTest::newRow("unknown") << "sepia" << ThemeMode::system;
    }
    void choicesPersistAcrossStarts() {
        QFETCH(QString, stored);
        QFETCH(ThemeMode, mode);
        QTemporaryDir dir;
        const QString file = dir.filePath("settings.ini");
        // The temporary is gone at the end of this statement, so the objects below meet the file
        // as a new start would.
        Preferences(file).setText(Preferences::themeModeKey, stored);
        Preferences preferences(file);
        ThemeModeNotifier theme(preferences);
        // The first frame, drawn before the event loop reads the choice,
        // already shows it.
        QCOMPARE(theme.shownMode(), mode);
        // Runs the event loop until the stored choice has arrived; shownMode() must not change
        // with it.
        QTRY_COMPARE(theme.state(), mode);
        QCOMPARE(theme.shownMode(), mode);
    }

    void setModeAndSetLocaleWriteThrough() {
        QTemporaryDir dir;
        const QString file = dir.filePath("settings.ini");
        {
            Preferences preferences(file);
            ThemeModeNotifier theme(preferences);
            LocaleNotifier locale(preferences);
            QSignalSpy changed(&locale, &LocaleNotifier::changed);
            // Both choices are made before the event loop has run, so the load still to come must
            // not replace them.
            theme.setMode(ThemeMode::light);
            locale.setLocale("ar");
            QCOMPARE(changed.count(), 1);
            QCOMPARE(locale.state(), QString("ar"));
            QTRY_VERIFY(locale.isLoaded());
            QCOMPARE(theme.state(), ThemeMode::light);
        }
        // Reads the file without the classes under test, which pins the keys and texts: changing
        // either would lose choices already saved.
        QSettings raw(file, QSettings::IniFormat);
        QCOMPARE(raw.value("theme_mode").toString(), QString("light"));
        QCOMPARE(raw.value("locale").toString(), QString("ar"));
        Preferences preferences(file);
        ThemeModeNotifier theme(preferences);
        LocaleNotifier locale(preferences);
        QTRY_VERIFY(locale.isLoaded());
        QCOMPARE(locale.state(), QString("ar"));
        QCOMPARE(theme.state(), ThemeMode::light);
    }

    void themesFollowThePalettes() {
        const AppTheme light = AppTheme::light();
        const AppTheme dark = AppTheme::dark();
        QCOMPARE(light.fontFamily, QString("Tajawal"));
        QCOMPARE(light.input.fillColor, Argb(0xFFF1F3F5));
        QCOMPARE(light.input.focusedBorder.color, Argb(0xFF0D9488));
        QCOMPARE(light.input.focusedBorder.width, 1.5);
        QCOMPARE(dark.input.fillColor, Argb(0xFF0F1729));
        // The dark background and the light theme's body text are one and the same colour.
        QCOMPARE(dark.scaffoldBackground, light.textTheme.bodyMedium.color);
        QCOMPARE(dark.scaffoldBackground, Argb(0xFF0F172A));
        QCOMPARE(dark.colorScheme.primary, Argb(0xFF14B8A6));
        // The top byte is the alpha: 0x80 is 128 of 255, about half, and the 0x1F below is 31 of
        // 255, about 12%.
        QCOMPARE(light.card.borderColor, Argb(0x80E5E7EB));
        QCOMPARE(light.chip.selected, Argb(0x1F0D9488));
        QCOMPARE(dark.chip.background, Argb(0xFF1A2332));
        QCOMPARE(light.textTheme.bodySmall, (TextStyle{12, 400, 0xFF94A3B8}));
        QCOMPARE(dark.textTheme.displayLarge, (TextStyle{std::nullopt, 900, 0xFFF3F4F6}));
        QCOMPARE(light.appBar.title, (TextStyle{20, 700, 0xFF0F172A}));
    }

    void statusColors_data() {
        QTest::addColumn<Argb>("base");
        QTest::addColumn<ColorPair>("light");
        QTest::addColumn<ColorPair>("dark");
        // The first colour of the dark pairs has alpha 0x4D, 77 of 255 or about 30%, so what lies
        // behind shows through; the neutral pair further down is opaque.
        QTest::newRow("green") << Argb(0xFF16A34A) << ColorPair{0xFFDCFCE7, 0xFF166534}
                               << ColorPair{0x4D14532D, 0xFF4ADE80};
        QTest::newRow("red") << Argb(0xFFEF4444) << ColorPair{0xFFFEE2E2, 0xFF991B1B}
                             << ColorPair{0x4D7F1D1D, 0xFFF87171};
        QTest::newRow("amber") << Argb(0xFFD97706) << ColorPair{0xFFFEF3C7, 0xFF92400E}
                               << ColorPair{0x4D78350F, 0xFFFACC15};
        QTest::newRow("blue") << Argb(0xFF3B82F6) << ColorPair{0xFFDBEAFE, 0xFF1E40AF}
                              << ColorPair{0x4D1E3A5F, 0xFF60A5FA};
        QTest::newRow("violet") << Argb(0xFF8B5CF6) << ColorPair{0xFFF3E8FF, 0xFF6B21A8}
                                << ColorPair{0x4D581C87, 0xFFC084FC};
        QTest::newRow("slate is neutral") << Argb(0xFF64748B) << ColorPair{0xFFF3F4F6, 0xFF1F2937}
                                          << ColorPair{0xFF374151, 0xFFD1D5DB};
        // By its name a green, yet with alpha 0x80 it gets the same neutral pair as slate.
        QTest::newRow("green at other alpha")
            << Argb(0x8022C55E) << ColorPair{0xFFF3F4F6, 0xFF1F2937}
            << ColorPair{0xFF374151, 0xFFD1D5DB};
    }
    void statusColors() {
        QFETCH(Argb, base);
        QFETCH(ColorPair, light);
        QFETCH(ColorPair, dark);
        QCOMPARE(StatusColors::resolve(base, Brightness::light), light);
        QCOMPARE(StatusColors::resolve(base, Brightness::dark), dark);
    }

    void shadowsAndWidths() {
        // Light and dark differ in alpha alone: 0x0A and 0x05 (about 4% and 2%) against 0x33 and
        // 0x1A (about 20% and 10%).
        QCOMPARE(AppShadows::card(Brightness::light),
                 (QList<BoxShadow>{{0x0A000000, 0, 1, 3}, {0x05000000, 0, 1, 2}}));
        QCOMPARE(AppShadows::card(Brightness::dark),
                 (QList<BoxShadow>{{0x33000000, 0, 1, 3}, {0x1A000000, 0, 1, 2}}));
        // 600 itself already counts as tablet width, and the padding changes at the same point.
        QVERIFY(!isTabletWidth(599.9));
        QCOMPARE(contentPaddingFor(599.9), 16.0);
        QVERIFY(isTabletWidth(600));
        QCOMPARE(contentPaddingFor(600), 24.0);
    }
};

// The include below adds the meta-object code that a Q_OBJECT class defined in a .cpp file needs.
LUMORA_TEST_GUILESS_MAIN(TestTheme)
#include "tst_theme.moc"
