#pragma once

#include "shared/app/feature.h"

class AppContext;
class PrintingFeature;

// The More screen: every module without a bottom-bar item, and sign-out.
class MoreFeature : public Feature {
public:
    MoreFeature(AppContext& core, PrintingFeature& printing);

    void registerScreens(Router& router) override;

private:
    AppContext& m_core;
    PrintingFeature& m_printing;
};
