#pragma once

#include <chrono>

class AppContext;

// Registers the screens of the application shell with the context's router:
// splash, language picker, onboarding, login, registration, the dashboard
// route's page and the More screen. Each later feature registers its own.
// Tests shorten the splash screen's minimum time.
void registerShellScreens(AppContext& context,
                          std::chrono::milliseconds splashMinimumTime = std::chrono::seconds(2));
