#pragma once

class Router;

// One area of the application (products, settings, auth …): built from the
// core services of the AppContext, it owns its repositories and shared state
// objects and registers its routes' screens. A screen receives the pieces it
// uses, never the whole context. The features are listed once, in
// makeFeatures() (app/features.h), and live as long as the context.
class Feature {
public:
    virtual ~Feature() = default;
    virtual void registerScreens(Router& router) = 0;
};
