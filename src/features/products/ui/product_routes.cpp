/*
 * Registers a factory for "products" that keeps a reference to the context, which must therefore
 * outlive the router's use of it.
 */
#include "features/products/ui/product_routes.h"

#include "features/products/ui/screens/product_list_screen.h"
#include "shared/app/app_context.h"
#include "shared/router/router.h"

void registerProductScreens(AppContext& context) {
    context.router().registerScreen(
        "products", [&context](const RouteMatch&) { return new ProductListScreen(context); });
}
