/*
 * Builds the settings page once and keeps it current from the notifiers and stores it was given.
 * The constructor runs the section builders, which create the rows and keep pointers to the
 * widgets that change, then connects the owners' change signals to refresh(). A user action calls
 * the owner of the setting, and refresh() then reads the owners' state back into the widgets, so a
 * control never decides its own value for long. Retrying and clearing failed changes run as
 * coroutines bound to the screen, and their outcome appears as a message or in the log.
 */
#include "features/settings/ui/screens/settings_screen.h"

#include "core/auth/auth_notifier.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_queue_dao.h"
#include "core/sync/sync_state.h"
#include "core/theme/locale_notifier.h"
#include "core/theme/theme_mode_notifier.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "core/utils/number_parser.h"
#include "features/printing/providers/print_settings_store.h"
#include "features/printing/ui/printing_texts.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/settings/providers/auto_sync_notifier.h"
#include "features/settings/ui/settings_texts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/tap_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <limits>

namespace {

// The position in this array is the index in the printer combo box: buildPrinter() adds its items
// in the same order, and refresh() maps a type back to its index. Index 1 is usb in both, so a new
// type needs its place in both lists.
constexpr std::array settingsPrinterTypes{PrinterType::bluetooth, PrinterType::usb,
                                          PrinterType::network};
// The order is shared by three places: the names array in buildLanguageAndTheme(), the buttons
// appended to m_themes, and the loop in refresh() that checks the button at the same index.
constexpr std::array settingsThemeModes{ThemeMode::system, ThemeMode::light, ThemeMode::dark};

// The switch has no default, so a compiler can warn when a new mode is not handled. The system
// mode leaves the switch and takes the final return, as would a value outside the enum.
QString themeIconName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::dark:
        return QStringLiteral("dark-mode");
    case ThemeMode::light:
        return QStringLiteral("light-mode");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("auto-mode");
}

// Plain text keeps values such as the tenant domain from being read as rich text: a "<b>" in one
// is shown as typed. Wrapping lets long translations grow downwards instead of widening the page.
QLabel* settingsLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The pixmap is drawn once in the given tone, so an icon that follows a setting, such as the theme
// icon, has to be set again in refresh().
QLabel* settingsIcon(const QString& icon, QWidget* parent, look::Tone tone = look::Tone::muted) {
    auto* label = new QLabel(parent);
    look::setIconPixmap(label, icon, tone, 20);
    return label;
}

// One row of a card: an icon, a title over an optional value line, and a
// control at the end. The value label is handed back through `value`.
TapFrame* settingsRow(QWidget* card, const QString& name, QWidget* lead, const QString& title,
                      QLabel** value = nullptr, QWidget* trailing = nullptr) {
    // The returned row is not yet in the card's column; the caller passes it to settingsAddRow(),
    // which also places the divider.
    auto* row = new TapFrame(card);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    if (lead) {
        // The caller creates the lead before the row exists, usually with the card as parent. This
        // moves it under the row, which then owns it; the trailing control is handled the same
        // way.
        lead->setParent(row);
        layout->addWidget(lead);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* caption = settingsLabel(title, row);
    // The object names of the labels derive from the row's name: "logoutRow" gives
    // "logoutRowTitle", which buildAccount() looks up to recolour the title.
    caption->setObjectName(name + QStringLiteral("Title"));
    texts->addWidget(caption);
    // A caller that passes no pointer gets a row with a title alone. Otherwise the label starts
    // empty and the caller, or refresh(), fills it.
    if (value) {
        *value = settingsLabel(QString(), row);
        (*value)->setObjectName(name + QStringLiteral("Value"));
        look::setText(*value, TextRole::caption, look::Tone::muted);
        texts->addWidget(*value);
    }
    // The stretch gives the spare width to the texts, which pushes the trailing control to the end
    // of the row.
    layout->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(row);
        layout->addWidget(trailing);
    }
    return row;
}

// Expects a card made by section(), whose layout is a QVBoxLayout; the cast is unchecked. A
// divider goes in ahead of each row but the first, so three rows give five items: row, line, row,
// line, row.
void settingsAddRow(QWidget* card, QWidget* row) {
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    if (column->count() > 0) {
        auto* line = new QFrame(card);
        look::setComponent(line, look::Component::divider);
        column->addWidget(line);
    }
    column->addWidget(row);
}

// The chevron points to where the reading direction ends: right in a left-to-right layout, left in
// a right-to-left one such as Arabic.
QLabel* settingsArrow(QWidget* parent) {
    auto* arrow = new QLabel(parent);
    look::setIconPixmap(arrow,
                        parent->layoutDirection() == Qt::RightToLeft
                            ? QStringLiteral("chevron-left")
                            : QStringLiteral("chevron-right"),
                        look::Tone::muted, 18);
    return arrow;
}

// The buttons of a group do not exclude each other. A click flips the clicked button by itself,
// even one already selected, and the handler's refresh() then sets the checks of the whole group
// from the stored state.
QPushButton* settingsSegment(const QString& text, const QString& name, QWidget* parent) {
    auto* segment = new QPushButton(text, parent);
    segment->setObjectName(name);
    segment->setCheckable(true);
    segment->setAutoExclusive(false);
    look::setComponent(segment, look::Component::segment);
    return segment;
}

// The caller drops the returned task, so nobody would receive an exception from it; it is caught
// and logged here. The engine is held by reference and has to outlive the push.
QCoro::Task<void> settingsPushInBackground(SyncEngine& engine) {
    try {
        auto push = engine.pushPending();
        co_await push;
    } catch (const std::exception& error) {
        qCWarning(lcSync).noquote() << "SettingsScreen: push failed:" << error.what();
    }
}

// The failed changes back to pending, then a push nobody waits for, whether
// or not the screen is still shown.
QCoro::Task<int> settingsRetryFailed(SyncQueueDao& queue, std::function<SyncEngine&()> engine) {
    // If this throws, neither the push nor the count follows, and the error reaches whoever awaits
    // the task.
    auto retry = queue.retryAllFailed();
    const int count = co_await retry;
    // The engine is asked for after the retry has finished, through the coroutine's own copy of
    // the function, so this step needs nothing from the screen. The push is not awaited, and the
    // count returns while it may still be running.
    settingsPushInBackground(engine());
    co_return count;
}

} // namespace

// The order matters: the builders fill the widget pointers that refresh() uses without null
// checks, so they have to run before the first refresh() and before a change signal can arrive.
SettingsScreen::SettingsScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services)) {
    setObjectName(QStringLiteral("settingsScreen"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set; the section cards set it for the same reason.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, SettingsTexts::current().title);
    // The order of the calls is the order of the sections on the page.
    addScrollColumn(layout, this, QStringLiteral("settingsBody"), [this](QVBoxLayout* column) {
        buildAccount(column);
        buildLanguageAndTheme(column);
        buildSync(column);
        buildStock(column);
        buildPrinter(column);
        buildAbout(column);
    });
    // The signals share one slot that rereads everything, so no handler has to know which rows
    // depend on which owner. With this as the receiver, Qt drops the connections when the screen
    // is destroyed.
    connect(&m_services.auth, &AuthNotifier::changed, this, &SettingsScreen::refresh);
    connect(&m_services.locale, &LocaleNotifier::changed, this, &SettingsScreen::refresh);
    connect(&m_services.themeMode, &ThemeModeNotifier::changed, this, &SettingsScreen::refresh);
    connect(&m_services.syncState, &SyncStateHolder::changed, this, &SettingsScreen::refresh);
    connect(&m_services.autoSync, &AutoSyncNotifier::changed, this, &SettingsScreen::refresh);
    connect(&m_services.threshold, &LowStockThresholdNotifier::changed, this,
            &SettingsScreen::refresh);
    connect(&m_services.print, &PrintSettingsStore::changed, this, &SettingsScreen::refresh);
    // Gives the rows their first values; until here the labels that follow a state are empty and
    // no segment is checked.
    refresh();
}

// Adds a heading and an empty card to the page and returns the card, ready for settingsAddRow().
// The returned card always has a QVBoxLayout, which the casts elsewhere rely on.
QWidget* SettingsScreen::section(QVBoxLayout* column, const QString& title, const QString& name) {
    QLabel* header = settingsLabel(title, this);
    look::setText(header, TextRole::subheading, look::Tone::primary);
    column->addWidget(header);
    auto* card = new QWidget(this);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(card, look::Component::card);
    auto* rows = new QVBoxLayout(card);
    // No side margins, so the dividers reach the edges of the card; the rows bring their own inset
    // of 16.
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    column->addWidget(card);
    return card;
}

// The domain and email labels are kept for refresh(). The sign-out row has no value line and asks
// for confirmation before anything happens.
void SettingsScreen::buildAccount(QVBoxLayout* column) {
    const SettingsTexts& texts = SettingsTexts::current();
    QWidget* card = section(column, texts.account, QStringLiteral("accountSection"));
    settingsAddRow(card, settingsRow(card, QStringLiteral("domainRow"),
                                     settingsIcon(QStringLiteral("globe"), card),
                                     texts.tenantDomain, &m_domain));
    settingsAddRow(card,
                   settingsRow(card, QStringLiteral("emailRow"),
                               settingsIcon(QStringLiteral("email"), card), texts.email, &m_email));
    TapFrame* logout =
        settingsRow(card, QStringLiteral("logoutRow"),
                    settingsIcon(QStringLiteral("logout"), card, look::Tone::error), texts.logout);
    // The name has to match the one settingsRow() builds from "logoutRow"; renaming the row means
    // changing it here too.
    look::setTone(logout->findChild<QLabel*>(QStringLiteral("logoutRowTitle")), look::Tone::error);
    connect(logout, &TapFrame::tapped, this, &SettingsScreen::confirmLogout);
    settingsAddRow(card, logout);
}

// Makes two cards, one for the language and one for the theme, both with a group of segment
// buttons at the end of the row.
void SettingsScreen::buildLanguageAndTheme(QVBoxLayout* column) {
    const SettingsTexts& texts = SettingsTexts::current();
    QWidget* card = section(column, texts.language, QStringLiteral("languageSection"));
    auto* languages = new QWidget(card);
    auto* languageRow = new QHBoxLayout(languages);
    languageRow->setContentsMargins(0, 0, 0, 0);
    languageRow->setSpacing(0);
    m_english = settingsSegment(texts.englishName, QStringLiteral("languageEnglish"), languages);
    m_arabic = settingsSegment(texts.arabicName, QStringLiteral("languageArabic"), languages);
    languageRow->addWidget(m_english);
    languageRow->addWidget(m_arabic);
    // The clicked signal comes from a user action and not from setChecked(), so refresh() can set
    // the checks without calling setLocale() again.
    connect(m_english, &QPushButton::clicked, this, [this] {
        m_services.locale.setLocale(QStringLiteral("en"));
        // Needed even when the language did not change: clicking the selected segment has just
        // unchecked it, and this checks it again.
        refresh();
    });
    connect(m_arabic, &QPushButton::clicked, this, [this] {
        m_services.locale.setLocale(QStringLiteral("ar"));
        refresh();
    });
    settingsAddRow(card, settingsRow(card, QStringLiteral("languageRow"),
                                     settingsIcon(QStringLiteral("language"), card),
                                     texts.selectLanguage, nullptr, languages));

    card = section(column, texts.theme, QStringLiteral("themeSection"));
    auto* modes = new QWidget(card);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(0);
    // Indexed together with settingsThemeModes, so it has to keep the order system, light, dark.
    const std::array names{texts.themeSystem, texts.themeLight, texts.themeDark};
    for (std::size_t i = 0; i < settingsThemeModes.size(); ++i) {
        const ThemeMode mode = settingsThemeModes[i];
        QPushButton* segment =
            settingsSegment(QString(), QStringLiteral("theme:") + themeModeName(mode), modes);
        look::setIcon(segment, themeIconName(mode), look::Tone::normal, 18);
        // The segment shows an icon without text, so its name is given as a tooltip and to screen
        // readers.
        segment->setToolTip(names[i]);
        segment->setAccessibleName(names[i]);
        // The mode is captured by value because it is a local of the loop and is gone by the time
        // of the click.
        connect(segment, &QPushButton::clicked, this, [this, mode] {
            m_services.themeMode.setMode(mode);
            refresh();
        });
        modeRow->addWidget(segment);
        // Appended in the order of settingsThemeModes; refresh() finds the button of a mode by its
        // index here.
        m_themes.append(segment);
    }
    // Left without a picture until refresh() draws the icon of the mode in force.
    m_themeIcon = new QLabel(card);
    settingsAddRow(card, settingsRow(card, QStringLiteral("themeRow"), m_themeIcon, texts.theme,
                                     nullptr, modes));
}

// Builds the rows that show the sync state and the queue count. Several parts come and go with
// that state; they are created here once and refresh() only shows or hides them.
void SettingsScreen::buildSync(QVBoxLayout* column) {
    const SettingsTexts& texts = SettingsTexts::current();
    QWidget* card = section(column, texts.sync, QStringLiteral("syncSection"));
    settingsAddRow(card, settingsRow(card, QStringLiteral("lastSyncRow"),
                                     settingsIcon(QStringLiteral("clock"), card), texts.lastSync,
                                     &m_lastSync));

    // Holds both the still icon and the spinner in the place of the row's icon. refresh() shows
    // one or the other, depending on whether a sync is running.
    auto* lead = new QWidget(card);
    auto* leadLayout = new QHBoxLayout(lead);
    leadLayout->setContentsMargins(0, 0, 0, 0);
    m_syncIcon = settingsIcon(QStringLiteral("sync"), lead);
    m_syncSpinner = makeProgressBar(lead, QStringLiteral("syncSpinner"), 0);
    m_syncSpinner->setFixedWidth(20);
    leadLayout->addWidget(m_syncIcon);
    leadLayout->addWidget(m_syncSpinner);
    m_syncProgress = settingsLabel(QString(), card);
    m_syncProgress->setObjectName(QStringLiteral("syncProgress"));
    look::setText(m_syncProgress, TextRole::caption, look::Tone::muted);
    // The value line carries the phase and the end of the row the percentage; both are visible
    // while a sync runs and hidden otherwise.
    m_syncNowRow = settingsRow(card, QStringLiteral("syncNowRow"), lead, texts.syncNow,
                               &m_syncPhase, m_syncProgress);
    connect(m_syncNowRow, &TapFrame::tapped, this, &SettingsScreen::syncNow);
    settingsAddRow(card, m_syncNowRow);

    m_pendingChip = settingsLabel(QString(), card);
    m_pendingChip->setObjectName(QStringLiteral("pendingChip"));
    // Undoes the wrapping that settingsLabel() turns on, so the chip stays on one line.
    m_pendingChip->setWordWrap(false);
    look::setComponent(m_pendingChip, look::Component::pill);
    settingsAddRow(card, settingsRow(card, QStringLiteral("pendingRow"),
                                     settingsIcon(QStringLiteral("cloud-upload"), card),
                                     texts.pendingSync, nullptr, m_pendingChip));

    // Goes into the card's layout directly, not through settingsAddRow(): a divider added for it
    // would stay visible when refresh() hides the buttons.
    m_pendingActions = new QWidget(card);
    m_pendingActions->setObjectName(QStringLiteral("pendingActions"));
    auto* actions = new QHBoxLayout(m_pendingActions);
    actions->setContentsMargins(16, 8, 16, 8);
    auto* retry = new LButton(texts.retry, LButtonVariant::outlined, m_pendingActions);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setIconName(QStringLiteral("refresh"));
    auto* clear = new LButton(texts.clear, LButtonVariant::outlined, m_pendingActions);
    clear->setObjectName(QStringLiteral("clearButton"));
    clear->setIconName(QStringLiteral("delete"));
    clear->setAccent(LButtonAccent::error);
    // Both buttons get the same stretch, so they share the width equally whatever the length of
    // their texts.
    for (LButton* button : {retry, clear}) {
        button->setFullWidth(true);
        actions->addWidget(button, 1);
    }
    connect(retry, &QPushButton::clicked, this, &SettingsScreen::retryFailed);
    connect(clear, &QPushButton::clicked, this, &SettingsScreen::confirmClear);
    static_cast<QVBoxLayout*>(card->layout())->addWidget(m_pendingActions);

    m_autoSync = new QCheckBox(card);
    m_autoSync->setObjectName(QStringLiteral("autoSyncSwitch"));
    m_autoSync->setAccessibleName(texts.autoSync);
    connect(m_autoSync, &QCheckBox::clicked, this, [this] {
        // The box has already flipped when this runs. If the toggle throws, the error is logged
        // and the refresh() after it puts the box back to what the notifier reports, so it does
        // not show a value that was not taken.
        try {
            toggleAutoSync(m_services.autoSync, m_services.syncEngine());
        } catch (const std::exception& error) {
            qCWarning(lcUi).noquote()
                << "SettingsScreen: automatic sync not stored:" << error.what();
        }
        refresh();
    });
    settingsAddRow(card, settingsRow(card, QStringLiteral("autoSyncRow"),
                                     settingsIcon(QStringLiteral("sync"), card), texts.autoSync,
                                     &m_autoSyncNote, m_autoSync));

    // Hidden until there has been a sync, and added without a divider for the same reason as the
    // Retry and Clear buttons.
    m_clockRow = settingsLabel(QString(), card);
    m_clockRow->setObjectName(QStringLiteral("lastSyncClock"));
    m_clockRow->setContentsMargins(16, 4, 16, 4);
    look::setText(m_clockRow, TextRole::caption, look::Tone::muted);
    static_cast<QVBoxLayout*>(card->layout())->addWidget(m_clockRow);

    TapFrame* log = settingsRow(card, QStringLiteral("syncLogRow"),
                                settingsIcon(QStringLiteral("history"), card), texts.syncLog,
                                nullptr, settingsArrow(card));
    connect(log, &TapFrame::tapped, this,
            [this] { m_services.router.push(QStringLiteral("/settings/sync-log")); });
    settingsAddRow(card, log);
}

// The threshold can be changed by the two buttons or by typing. The buttons step from the stored
// number, not from the text in the field, and typed text goes through saveThreshold().
void SettingsScreen::buildStock(QVBoxLayout* column) {
    const SettingsTexts& texts = SettingsTexts::current();
    QWidget* card = section(column, texts.stockSettings, QStringLiteral("stockSection"));
    auto* block = new QWidget(card);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(16, 12, 16, 12);
    QLabel* title = settingsLabel(texts.lowStockThreshold, block);
    look::setTextRole(title, TextRole::label);
    layout->addWidget(title);
    QLabel* note = settingsLabel(texts.lowStockNote, block);
    look::setText(note, TextRole::caption, look::Tone::muted);
    layout->addWidget(note);
    auto* controls = new QHBoxLayout;
    m_decrease = new LButton(QString(), LButtonVariant::outlined, block);
    m_decrease->setObjectName(QStringLiteral("thresholdDecrease"));
    m_decrease->setIconName(QStringLiteral("minus"));
    m_decrease->setAccessibleName(texts.decrease);
    m_threshold = new QLineEdit(block);
    m_threshold->setObjectName(QStringLiteral("thresholdField"));
    m_threshold->setAlignment(Qt::AlignCenter);
    m_threshold->setFixedWidth(96);
    // This only suggests a digit keyboard to input methods; other text can still be typed, so
    // saveThreshold() does the checking.
    m_threshold->setInputMethodHints(Qt::ImhDigitsOnly);
    m_threshold->setAccessibleName(texts.lowStockThreshold);
    m_increase = new LButton(QString(), LButtonVariant::outlined, block);
    m_increase->setObjectName(QStringLiteral("thresholdIncrease"));
    m_increase->setIconName(QStringLiteral("add"));
    m_increase->setAccessibleName(texts.increase);
    controls->addWidget(m_decrease);
    controls->addWidget(m_threshold);
    controls->addWidget(m_increase);
    controls->addStretch();
    layout->addLayout(controls);
    m_threshold->setText(QString::number(m_services.threshold.state()));
    connect(m_decrease, &QPushButton::clicked, this, [this] {
        const int current = m_services.threshold.state();
        // The lowest threshold is 1: from 2 the button goes to 1, and at 1 it does nothing.
        // refresh() disables the button by the same limit.
        if (current >= 2)
            m_services.threshold.setThreshold(current - 1);
    });
    connect(m_increase, &QPushButton::clicked, this, [this] {
        const int current = m_services.threshold.state();
        // At the largest int, adding 1 would overflow, which is undefined for signed numbers, so
        // the click is ignored there.
        if (current < std::numeric_limits<int>::max())
            m_services.threshold.setThreshold(current + 1);
    });
    // Enter and the loss of focus both end an edit.
    connect(m_threshold, &QLineEdit::editingFinished, this, &SettingsScreen::saveThreshold);
    settingsAddRow(card, block);
}

// Takes the typed text if it is a whole number from 1 to the largest int. An empty field, "0" or
// "-3" changes nothing.
void SettingsScreen::saveThreshold() {
    // Parsed as 64 bits so that the range check sees the real number: 3000000000 is above
    // 2147483647 and is rejected, where a direct conversion to int could turn it into some other
    // value.
    const std::optional<qint64> typed = parseUserWholeNumber(m_threshold->text().trimmed());
    if (typed && *typed >= 1 && *typed <= std::numeric_limits<int>::max())
        m_services.threshold.setThreshold(int(*typed));
    // Anything else saves nothing; the field shows the threshold again.
    refresh();
}

// The controls write to the print settings store and refresh() reads them back from it. Notes that
// stay the same are set here once, through local pointers.
void SettingsScreen::buildPrinter(QVBoxLayout* column) {
    const SettingsTexts& texts = SettingsTexts::current();
    const PrintTexts& print = PrintTexts::current();
    QWidget* card = section(column, print.printer, QStringLiteral("printerSection"));
    m_printerType = new QComboBox(card);
    m_printerType->setObjectName(QStringLiteral("printerType"));
    // Has to follow the order of settingsPrinterTypes, since the combo box hands back just an
    // index.
    for (const QString& name : {print.bluetooth, print.usb, print.network})
        m_printerType->addItem(name);
    // The activated signal is sent for a choice by the user, unlike currentIndexChanged, so the
    // setCurrentIndex() in refresh() does not write to the store. The bounds check covers the -1
    // of an empty choice; index 2 stores the network type.
    connect(m_printerType, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(settingsPrinterTypes.size()))
            m_services.print.setPrinterType(settingsPrinterTypes[std::size_t(index)]);
    });
    settingsAddRow(card, settingsRow(card, QStringLiteral("printerTypeRow"),
                                     settingsIcon(QStringLiteral("print"), card), print.printerType,
                                     nullptr, m_printerType));
    m_autoPrint = new QCheckBox(card);
    m_autoPrint->setObjectName(QStringLiteral("autoPrintSwitch"));
    m_autoPrint->setAccessibleName(print.autoPrint);
    // The box's own state is not passed on; the store does the toggling, and its changed signal
    // makes refresh() set the box to the stored value.
    connect(m_autoPrint, &QCheckBox::clicked, this, [this] { m_services.print.toggleAutoPrint(); });
    QLabel* autoPrintNote = nullptr;
    settingsAddRow(card, settingsRow(card, QStringLiteral("autoPrintRow"),
                                     settingsIcon(QStringLiteral("receipt"), card), print.autoPrint,
                                     &autoPrintNote, m_autoPrint));
    autoPrintNote->setText(print.autoPrintSubtitle);

    auto* dot = new QLabel(card);
    dot->setFixedSize(10, 10);
    dot->setAttribute(Qt::WA_StyledBackground);
    look::setComponent(dot, look::Component::countBadge);
    look::setHue(dot, Hue::red);
    QLabel* status = nullptr;
    settingsAddRow(card, settingsRow(card, QStringLiteral("printerStatusRow"), dot,
                                     texts.printerStatus, &status));
    status->setText(texts.notConnected);

    QLabel* settingsNote = nullptr;
    TapFrame* open = settingsRow(card, QStringLiteral("printSettingsRow"),
                                 settingsIcon(QStringLiteral("tune"), card), print.printSettings,
                                 &settingsNote, settingsArrow(card));
    settingsNote->setText(print.printSettingsSubtitle);
    connect(open, &TapFrame::tapped, this,
            [this] { m_services.router.push(QStringLiteral("/settings/print")); });
    settingsAddRow(card, open);
}

// The rows open links through the openUrl function in the services, so the screen itself does not
// depend on how a link is opened.
void SettingsScreen::buildAbout(QVBoxLayout* column) {
    const SettingsTexts& texts = SettingsTexts::current();
    QWidget* card = section(column, texts.about, QStringLiteral("aboutSection"));
    QLabel* version = nullptr;
    settingsAddRow(card, settingsRow(card, QStringLiteral("productRow"),
                                     settingsIcon(QStringLiteral("info"), card), texts.productName,
                                     &version));
    version->setText(texts.versionLine.arg(QStringLiteral("1.0.0"), QStringLiteral("1")));
    const AboutLinks& links = m_services.links;
    QLabel* address = nullptr;
    TapFrame* support =
        settingsRow(card, QStringLiteral("supportRow"), settingsIcon(QStringLiteral("email"), card),
                    texts.support, &address);
    address->setText(links.supportEmail);
    // Reads the links from the member when tapped, not from the local reference, which ends with
    // this method.
    connect(support, &TapFrame::tapped, this,
            [this] { m_services.openUrl(m_services.links.mail()); });
    settingsAddRow(card, support);
    // Each entry holds the row's object name, its icon, its title and the address it opens.
    const std::array<std::tuple<QString, QString, QString, QUrl>, 3> pages{{
        {QStringLiteral("websiteRow"), QStringLiteral("language"), texts.visitWebsite,
         links.home()},
        {QStringLiteral("privacyRow"), QStringLiteral("shield"), texts.privacyPolicy,
         links.page(QStringLiteral("/privacy"))},
        {QStringLiteral("termsRow"), QStringLiteral("document"), texts.termsOfService,
         links.page(QStringLiteral("/terms"))},
    }};
    for (const auto& [name, icon, title, url] : pages) {
        TapFrame* row = settingsRow(card, name, settingsIcon(icon, card), title);
        // The address is copied into the handler because the array is a local and is gone before a
        // tap. A tap on a row with an invalid address does nothing.
        connect(row, &TapFrame::tapped, this, [this, url] {
            if (url.isValid())
                m_services.openUrl(url);
        });
        settingsAddRow(card, row);
    }
}

// The count of waiting changes has no signal connected here; it is handed in by this call and kept
// in m_services, where refresh() reads it. With unreadable set, the number is kept but not shown.
void SettingsScreen::setPendingSyncCount(int count, bool unreadable) {
    m_services.pendingCount = count;
    m_services.pendingUnreadable = unreadable;
    refresh();
}

// Case matters in the pattern: MM is the month and mm the minutes. A time of 07:07 UTC reads 09:07
// on a machine two hours ahead.
QString SettingsScreen::formatDateTime(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Does no conversion: a UTC time of 09:07:05 gives "09:07:05" in any time zone, where
// formatDateTime() would shift it.
QString SettingsScreen::formatClock(const QDateTime& time) {
    return time.time().toString(QStringLiteral("HH:mm:ss"));
}

// Copies the state of the owners into the widgets and can run at any time after the builders. Its
// setters do not send the signals the handlers listen to (clicked, activated, editingFinished), so
// it does not trigger a save or call itself again.
void SettingsScreen::refresh() {
    const SettingsTexts& texts = SettingsTexts::current();
    const AuthState& auth = m_services.auth.state();
    m_domain->setText(auth.tenantDomain.value_or(texts.none));
    // The address itself is not shown: the row says that it is hidden when there is a token and
    // shows the placeholder when there is none.
    m_email->setText(auth.token ? texts.hidden : texts.none);

    // With no language chosen, English counts as selected. A code other than "en" or "ar" leaves
    // both segments unchecked.
    const QString language = m_services.locale.state().value_or(QStringLiteral("en"));
    m_english->setChecked(language == QLatin1String("en"));
    m_arabic->setChecked(language == QLatin1String("ar"));
    const ThemeMode mode = m_services.themeMode.state();
    look::setIconPixmap(m_themeIcon, themeIconName(mode), look::Tone::muted, 20);
    for (std::size_t i = 0; i < settingsThemeModes.size(); ++i)
        m_themes[qsizetype(i)]->setChecked(settingsThemeModes[i] == mode);

    const SyncState& sync = m_services.syncState.state();
    m_lastSync->setText(sync.lastSyncAt ? formatDateTime(*sync.lastSyncAt) : texts.neverSynced);
    m_syncIcon->setVisible(!sync.isSyncing);
    m_syncSpinner->setVisible(sync.isSyncing);
    m_syncPhase->setVisible(sync.isSyncing);
    // The stage is inserted into the syncing text; trimming removes the space that an empty stage
    // would leave at the end.
    m_syncPhase->setText(texts.syncing.arg(SettingsTexts::syncStage(sync.phase)).trimmed());
    m_syncProgress->setVisible(sync.isSyncing);
    m_syncProgress->setText(QString::number(sync.progress) + QStringLiteral("%"));
    // The cursor is a hint and does not block the tap; syncNow() itself ignores a tap during a
    // sync.
    m_syncNowRow->setCursor(sync.isSyncing ? Qt::ArrowCursor : Qt::PointingHandCursor);

    const int pending = m_services.pendingCount;
    // A failed count is not the same as zero: the chip shows the placeholder in a neutral colour.
    // Otherwise 0 is neutral too, and 3, for example, is red.
    if (m_services.pendingUnreadable) {
        m_pendingChip->setText(texts.none);
        look::setHue(m_pendingChip, Hue::slate);
    } else {
        m_pendingChip->setText(texts.pendingCount(pending));
        look::setHue(m_pendingChip, pending > 0 ? Hue::red : Hue::slate);
    }
    // Retry and Clear need a known count above zero; a count left from before a failed reading
    // does not bring them up.
    m_pendingActions->setVisible(!m_services.pendingUnreadable && pending > 0);

    const bool autoSync = m_services.autoSync.state();
    m_autoSync->setChecked(autoSync);
    m_autoSyncNote->setText(autoSync ? texts.autoSyncNoteOn : texts.autoSyncNote);
    m_clockRow->setVisible(sync.lastSyncAt.has_value());
    if (sync.lastSyncAt)
        m_clockRow->setText(texts.lastSyncAt.arg(formatClock(*sync.lastSyncAt)));

    const int threshold = m_services.threshold.state();
    m_decrease->setEnabled(threshold >= 2);
    // Setting the text moves the cursor and clears the selection and undo history, so a field that
    // already shows the right number is left alone.
    if (m_threshold->text() != QString::number(threshold))
        m_threshold->setText(QString::number(threshold));

    const PrintSettings& print = m_services.print.state();
    // Finds the index of the stored type, for example 1 for usb. A type that is not in the array
    // leaves the choice as it was.
    for (std::size_t i = 0; i < settingsPrinterTypes.size(); ++i)
        if (settingsPrinterTypes[i] == print.printerType)
            m_printerType->setCurrentIndex(int(i));
    m_autoPrint->setChecked(print.autoPrint);
}

// A tap during a running sync is dropped. Otherwise the engine decides: it returns how long the
// sync has to wait, and zero means there is nothing to announce.
void SettingsScreen::syncNow() {
    if (m_services.syncState.state().isSyncing)
        return;
    // Within the pause after the last sync the engine starts one at its end:
    // the screen says when, rather than seeming to have done nothing.
    const std::chrono::milliseconds wait = m_services.syncEngine().syncNow();
    // Rounds up to whole seconds, so a short wait is never announced as 0: 1 ms gives 1, 2500 ms
    // gives 3 and 3000 ms stays 3.
    if (wait > std::chrono::milliseconds(0))
        MessageBar::show(this, SettingsTexts::current().syncAgainIn((wait.count() + 999) / 1000));
}

// The coroutine gets the queue and the function that finds the engine, not the screen, so the work
// does not depend on the page. The message gives the number of changes reset and does not wait for
// the push; a failure goes to the log.
void SettingsScreen::retryFailed() {
    bindTask(
        this, settingsRetryFailed(m_services.queue, m_services.syncEngine),
        [this](int count) { MessageBar::show(this, SettingsTexts::current().resetCount(count)); },
        [](const QString& error) {
            qCWarning(lcSync).noquote() << "SettingsScreen: retry failed:" << error;
        });
}

// Nothing is cleared unless the dialog is confirmed. The last two arguments ask for a destructive,
// filled button.
void SettingsScreen::confirmClear() {
    const SettingsTexts& texts = SettingsTexts::current();
    if (!LConfirmDialog::show(this, texts.clearQuestion, texts.clear, texts.clear, true, true))
        return;
    bindTask(
        this, m_services.queue.clearAllFailed(),
        [this](int count) { MessageBar::show(this, SettingsTexts::current().clearedCount(count)); },
        [](const QString& error) {
            qCWarning(lcSync).noquote() << "SettingsScreen: clear failed:" << error;
        });
}

void SettingsScreen::confirmLogout() {
    const SettingsTexts& texts = SettingsTexts::current();
    // The dialog waits for an answer, and the screen may be destroyed meanwhile; the pointer then
    // becomes null.
    QPointer<SettingsScreen> self(this);
    // The dialog has to come first in the condition. Tested before it, self would say nothing
    // about what happened while the dialog was open, and m_services could be read from a destroyed
    // screen.
    if (LConfirmDialog::show(this, texts.logoutQuestion, texts.logout, texts.logout, false, true) &&
        self)
        m_services.signOutToLogin();
}
