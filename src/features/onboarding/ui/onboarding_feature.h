#pragma once

#include "shared/app/feature.h"

class AppContext;

// The first start: the language picker, then the pages that introduce the
// application.
class OnboardingFeature : public Feature {
public:
    explicit OnboardingFeature(AppContext& core);

    void registerScreens(Router& router) override;

private:
    AppContext& m_core;
};
