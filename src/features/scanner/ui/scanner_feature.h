#pragma once

#include "core/scanner/scan_mode.h"
#include "shared/app/feature.h"

class AppContext;
class Router;
class ScannerScreen;

// The barcode scanner screen: the top-level route "scanner", whose `mode`
// query names what the scan is for, and the screen itself for a caller that
// opens it directly with its own mode.
class ScannerFeature : public Feature {
public:
    explicit ScannerFeature(AppContext& core);

    void registerScreens(Router& router) override;
    ScannerScreen* makeScannerScreen(ScanMode mode);

private:
    Router& m_router;
};
