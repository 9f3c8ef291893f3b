// Preprocessed with the include roots a unit of core is given: it reaches
// core's headers only.
#if !__has_include("core/db/database.h")
#error core does not reach its own headers
#endif
#if __has_include("shared/router/router.h") || __has_include("features/pos/ui/pos_texts.h") ||     \
                                                             __has_include("app/features.h")
#error core reaches a layer above it
#endif
