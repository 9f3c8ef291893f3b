#pragma once

class AppContext;

// Registers the screens of the settings area with the router.
void registerSettingsScreens(AppContext& context);
