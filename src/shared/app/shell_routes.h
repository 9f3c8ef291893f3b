#pragma once

class AppContext;

// Registers the screens of the application shell with the context's router:
// splash, language picker, onboarding, login, registration, the dashboard
// route's page and the More screen. Each later feature registers its own.
void registerShellScreens(AppContext& context);
