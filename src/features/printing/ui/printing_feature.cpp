#include "features/printing/ui/printing_feature.h"

#include "core/utils/log_categories.h"
#include "features/printing/providers/print_settings_store.h"
#include "features/printing/ui/print_service.h"
#include "features/printing/ui/print_settings_screen.h"
#include "shared/app/app_context.h"

PrintingFeature::PrintingFeature(AppContext& core)
    : m_settings(std::make_unique<PrintSettingsStore>(core.preferences()))
    , m_printService(std::make_unique<PrintService>(std::make_unique<SystemPrinterBackend>())) {}

PrintingFeature::~PrintingFeature() {
    delete m_window.data();
}

void PrintingFeature::registerScreens(Router&) {}

PrintSettingsScreen* PrintingFeature::makePrintSettingsScreen(QWidget* parent) {
    return new PrintSettingsScreen({.store = *m_settings}, parent);
}

PrintSettingsScreen* PrintingFeature::openSettingsWindow(QWidget* from) {
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
        return m_window;
    }
    qCDebug(lcUi) << "PrintingFeature: opening the print settings window";
    auto* screen = makePrintSettingsScreen(from ? from->window() : nullptr);
    screen->setWindowFlag(Qt::Window);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->resize(560, 760);
    m_window = screen;
    screen->show();
    return screen;
}
