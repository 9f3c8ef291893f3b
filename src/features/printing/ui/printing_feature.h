#pragma once

#include "features/printing/providers/print_settings_store.h"
#include "shared/app/feature.h"

#include <memory>
#include <optional>

class AppContext;
class PrintService;
class PrintSettingsScreen;
class PrintSettingsStore;
class QWidget;

// Printing: the printer and receipt settings, the print services and the
// print settings screen, which the settings feature shows as a page over the
// settings screen.
class PrintingFeature : public Feature {
public:
    explicit PrintingFeature(AppContext& core);
    ~PrintingFeature() override;

    void registerScreens(Router& router) override;

    PrintSettingsStore& settings() const { return *m_settings; }
    PrintService& printService() const { return *m_printService; }

    PrintSettingsScreen* makePrintSettingsScreen(QWidget* parent = nullptr);

private:
    std::unique_ptr<PrintSettingsStore> m_settings;
    std::unique_ptr<PrintService> m_printService;
    // The receipt texts typed on the print settings page and not saved yet.
    std::optional<ReceiptTextsInput> m_textsDraft;
};
