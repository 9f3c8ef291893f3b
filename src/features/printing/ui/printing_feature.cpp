/*
 * Builds and owns the settings store and the print service with its system printer backend, and
 * lends the store and the unsaved draft to each screen it makes.
 */
#include "features/printing/ui/printing_feature.h"

#include "features/printing/providers/print_settings_store.h"
#include "features/printing/ui/print_service.h"
#include "features/printing/ui/print_settings_screen.h"
#include "shared/app/app_context.h"

PrintingFeature::PrintingFeature(AppContext& core)
    : m_settings(std::make_unique<PrintSettingsStore>(core.preferences()))
    , m_printService(std::make_unique<PrintService>(std::make_unique<SystemPrinterBackend>())) {}

// Defaulted here because the header only forward-declares PrintService, and unique_ptr needs the
// complete type to delete it.
PrintingFeature::~PrintingFeature() = default;

void PrintingFeature::registerScreens(Router&) {}

PrintSettingsScreen* PrintingFeature::makePrintSettingsScreen(QWidget* parent) {
    return new PrintSettingsScreen({.store = *m_settings, .draft = &m_textsDraft}, parent);
}
