#pragma once

// Registers the bundled Tajawal fonts and makes Tajawal the application's
// font; false when a font file could not be loaded.
bool loadAppFonts();
