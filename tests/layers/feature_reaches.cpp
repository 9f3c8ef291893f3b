// Preprocessed with the include roots a unit of a feature's screens is given:
// it reaches core, shared and every feature, never the frame.
#if !__has_include("core/db/database.h") ||                                                        \
                   !__has_include("shared/router/router.h") ||                                     \
                                  !__has_include("features/products/data/product_repository.h")
#error a feature does not reach core, shared or the other features
#endif
#if __has_include("app/features.h")
#error a feature reaches the frame
#endif
