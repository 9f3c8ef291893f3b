#pragma once

#include "shared/app/feature.h"

#include <QPointer>

#include <memory>

class AppContext;
class PrintService;
class PrintSettingsScreen;
class PrintSettingsStore;
class QWidget;

// Printing: the printer and receipt settings, the print services and the
// print settings screen. The screen has no route: the settings screen is its
// home; until that exists the More screen opens it in a window of its own.
class PrintingFeature : public Feature {
public:
    explicit PrintingFeature(AppContext& core);
    ~PrintingFeature() override;

    void registerScreens(Router& router) override;

    PrintSettingsStore& settings() const { return *m_settings; }
    PrintService& printService() const { return *m_printService; }

    PrintSettingsScreen* makePrintSettingsScreen(QWidget* parent = nullptr);
    // Opens the print settings screen in a window over `from`'s window, or
    // raises the one already open.
    PrintSettingsScreen* openSettingsWindow(QWidget* from);

private:
    std::unique_ptr<PrintSettingsStore> m_settings;
    std::unique_ptr<PrintService> m_printService;
    QPointer<PrintSettingsScreen> m_window;
};
