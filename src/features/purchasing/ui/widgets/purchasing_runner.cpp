/*
 * Builds the action runner for a purchasing page from the page's own callbacks and the purchasing
 * failure texts.
 */
#include "features/purchasing/ui/widgets/purchasing_runner.h"

#include "features/purchasing/data/purchasing_texts.h"
#include "shared/widgets/action_runner.h"

ActionRunner* makePurchasingRunner(QWidget* page, Router& router,
                                   std::function<void(bool busy)> setBusy,
                                   std::function<void()> reload) {
    return new ActionRunner(page,
                            {.router = router,
                             .failureTexts =
                                 [] {
                                     // The texts are looked up each time the runner asks for them,
                                     // not when it is built, so it gets the ones current at that
                                     // moment.
                                     const PurchasingTexts& texts = PurchasingTexts::current();
                                     return ActionFailureTexts{texts.beingSynced, texts.errorLine};
                                 },
                             .setBusy = std::move(setBusy),
                             .reload = std::move(reload)});
}
