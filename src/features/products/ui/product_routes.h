#pragma once

class AppContext;

// Registers the product screens with the context's router.
void registerProductScreens(AppContext& context);
