// Preprocessed with the include roots a unit of the shared library is given:
// it reaches its own headers and core's, and no feature's nor the frame's.
#if !__has_include("shared/router/router.h") || !__has_include("core/db/database.h")
#error the shared library does not reach its own headers or those of core
#endif
#if __has_include("features/pos/ui/pos_texts.h") || __has_include("app/features.h")
#error the shared library reaches a feature or the frame
#endif
