#pragma once

// Registers the bundled Tajawal fonts and makes Tajawal the application's
// font; false when a font file could not be loaded.
bool loadAppFonts();

// The same in two steps: the fonts registered (on any thread, once the
// application object exists), then made the application's font (on its
// thread, before anything reads a font).
bool registerAppFonts();
void useAppFont();
