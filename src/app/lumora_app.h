#pragma once

#include "app/shell/main_shell.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class AppContext;

class QLabel;
class QProgressBar;
class QVBoxLayout;

// The root view: shows the router's location (a top-level screen on the
// whole window, or the navigation shell around a screen), and keeps the look
// and the reading direction in step with the theme mode and the language.
// While the data file cannot be opened, the storage error screen stands in
// for every location until a retry opens it.
class LumoraApp : public QWidget {
    Q_OBJECT
public:
    explicit LumoraApp(AppContext& context, QWidget* parent = nullptr);

    QWidget* currentPage() const { return m_page; }
    MainShell* shell() const { return m_shell; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Alt and the arrow against the reading direction, or the back key.
    bool isBackKey(const QKeyEvent& event) const;
    // Reads the platform's lightness again after it changed its theme, and
    // applies the look again for the theme mode "system".
    void followSystemTheme();
    // How a pushed location was shown, so that its pop uncovers what lay below.
    enum class PushKind { inShell, covering };

    void showLocation();
    // Shows the router's stack entry `index` as the whole location.
    void showBase(qsizetype index);
    void showPushed();
    // Shows the router's stack entry `index` over the ones below it; false
    // when it could not be stacked and the whole location was shown instead.
    bool showPushedEntry(qsizetype index);
    void showPopped();
    // The top screen swapped for the router's new top, over the same ones.
    void showReplaced();
    // Takes the top pushed screen away, uncovering the one below; false
    // when there was none to take (the whole location is to be shown).
    bool dropTopPush();
    // Builds every open page again from the router's stack (locations and
    // what was handed along), so that each reads its texts in the language
    // now in force; the replaced pages are deleted once the events in hand
    // are done.
    void rebuildPages();
    // The back arrow, Escape, Alt with the arrow against the reading
    // direction and the mouse's back button pop a pushed screen.
    void goBack(bool escape);
    // Puts a top-level screen over the page, which stays (hidden) until the pop.
    void cover(QWidget* screen);
    void dropCovers();
    // True (and the storage error screen shown) while the file cannot be opened.
    bool showStorageError();
    void onDatabaseOpened();
    // A band over the page while the open fills the search index of an older
    // file; hidden once it is filled.
    void buildPreparingBand();
    void showPreparing(double progress);
    void setPage(QWidget* page);
    void applyLanguage();
    void onLanguageChanged();
    void applyTheme();

    AppContext& m_context;
    QVBoxLayout* m_layout;
    QWidget* m_preparing = nullptr;
    QLabel* m_preparingText = nullptr;
    QProgressBar* m_preparingBar = nullptr;
    QPointer<QWidget> m_page;
    QPointer<MainShell> m_shell;
    QPointer<QWidget> m_storageError;
    // One entry per push since the last whole-stack move, in order.
    QList<PushKind> m_pushes;
    // The top-level screens pushed over the page, the topmost last.
    QList<QPointer<QWidget>> m_covers;
    // One per entry of the router's stack, the bottom first.
    QList<QVariant> m_extras;
    bool m_rebuildQueued = false;
    // The language the open pages were built in.
    bool m_readingArabic = false;
    // The platform's own lightness, read before the application's palette replaces it.
    bool m_systemPaletteIsDark;
};
