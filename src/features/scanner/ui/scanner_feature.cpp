/*
 * Ties the route "scanner" to its screen: the handler turns the query's mode text into a ScanMode
 * and builds the screen with the same method direct callers use.
 */
#include "features/scanner/ui/scanner_feature.h"

#include "features/scanner/ui/screens/scanner_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

ScannerFeature::ScannerFeature(AppContext& core)
    : m_router(core.router()) {}

ScannerScreen* ScannerFeature::makeScannerScreen(ScanMode mode) {
    return new ScannerScreen(m_router, mode);
}

void ScannerFeature::registerScreens(Router& router) {
    // The handler captures this, so the feature must outlive every call to it.
    router.registerScreen(QStringLiteral("scanner"), [this](const RouteMatch& match) {
        return makeScannerScreen(
            scanModeFromName(match.query.queryItemValue(QStringLiteral("mode"))));
    });
}
