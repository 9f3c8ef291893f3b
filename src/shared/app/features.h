#pragma once

#include "shared/app/feature.h"

#include <chrono>
#include <memory>
#include <vector>

class AppContext;

// The one list of the application's features, built from the core services;
// destroy it before the context. Tests shorten the splash screen's minimum time.
std::vector<std::unique_ptr<Feature>>
makeFeatures(AppContext& core,
             std::chrono::milliseconds splashMinimumTime = std::chrono::seconds(2));

// Registers every feature's screens with the router.
void registerFeatureScreens(const std::vector<std::unique_ptr<Feature>>& features, Router& router);
