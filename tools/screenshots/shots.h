// What every feature's pictures share: the look and size a picture is taken
// in, the application they are taken from, and how a picture is saved. Each
// feature takes its pictures in a step of its own (<feature>_shots.cpp); the
// steps run in main.cpp's order.

#pragma once

#include "app/features.h"
#include "app/lumora_app.h"
#include "core/theme/theme_mode_notifier.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"
#include "support/await.h"

#include <QCoroTask>
#include <QList>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

struct Look {
    QString name;
    QString language;
    ThemeMode mode;
    // Each screen is shown in the light theme and switched to `mode` while
    // open, just before it is taken: what a change of the system's theme or
    // of the stored choice does to open screens.
    bool switchedLive = false;
};

struct Size {
    QString name;
    QSize size;
};

// One look's application, signed out at first: a step seeds what its
// pictures show, and what it seeds stays for the steps after it.
struct Stage {
    AppContext& context;
    const std::vector<std::unique_ptr<Feature>>& features;
    LumoraApp& root;
    const QString& folder;
    const Look& look;
    // The wide and the narrow window: every screen is taken in both.
    const QList<Size>& sizes;
    QTemporaryDir& data;
    // Every width a page is laid out for, "wide" and "narrow" among them:
    // the main pages and those whose layout gives way with the width are
    // taken in each.
    const QList<Size>& everyWidth;
};

// The theme switched before each picture of a look taken after a live switch.
extern ThemeModeNotifier* liveSwitch;
extern ThemeMode liveMode;

// Lets layouts, timers and queued loads run before a picture is taken.
void settle(int milliseconds);

// Whether a picture is saved: every one, unless LUMORA_SHOTS_ONLY names
// parts of the file names to keep (save and saveOver skip the others).
bool wanted(const QString& file);

void save(QWidget& window, const QString& file);
// Saves a dialog drawn over the middle of the window it blocks (the window
// with its shade, as the dialog finds it).
void saveOver(QWidget& window, QWidget& dialog, const QString& file);

// Saves the window as "<folder>/<name>-<look>-<size>.png" once the screen
// has had `settleMs` to load and paint.
std::function<void(const QString&)> shooter(QWidget& root, const QString& folder, const Look& look,
                                            const Size& size, int settleMs = 400);

// The steps, one file per feature.
void authShots(const Stage& stage);
void settingsShots(const Stage& stage);
void syncLogShots(const Stage& stage);
void usersShots(const Stage& stage);
void productListShots(const Stage& stage);
void productFormShots(const Stage& stage);
void productGridShots(const Stage& stage);
void productDetailShots(const Stage& stage);
void productImportShots(const Stage& stage);
void catalogueShots(const Stage& stage);
void contactsShots(const Stage& stage);
void accountingShots(const Stage& stage);
void ordersShots(const Stage& stage);
void returnsShots(const Stage& stage);
void dashboardShots(const Stage& stage);
void posShots(const Stage& stage);
void purchasingShots(const Stage& stage);
void stockShots(const Stage& stage);
void stockTakeShots(const Stage& stage);
void hrShots(const Stage& stage);
void financeShots(const Stage& stage);
void reportsShots(const Stage& stage);
void serverReportShots(const Stage& stage);
