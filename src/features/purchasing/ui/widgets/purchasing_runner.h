#pragma once

#include <functional>

class ActionRunner;
class QWidget;
class Router;

// A purchasing page's action runner, with the area's failure texts.
ActionRunner* makePurchasingRunner(QWidget* page, Router& router,
                                   std::function<void(bool busy)> setBusy,
                                   std::function<void()> reload);
