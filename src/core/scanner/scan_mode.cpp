/*
 * Converts scan modes to and from text through one table, so both directions agree; what the table
 * lacks comes out as pos.
 */
#include "core/scanner/scan_mode.h"

#include <array>
#include <utility>

namespace {

// A new mode needs a row here and a larger array size. Names are matched with case.
const std::array<std::pair<ScanMode, const char*>, 3> scanModeNames{{
    {ScanMode::pos, "pos"},
    {ScanMode::productSearch, "productSearch"},
    {ScanMode::stockTake, "stockTake"},
}};

} // namespace

ScanMode scanModeFromName(const QString& name) {
    for (const auto& [mode, text] : scanModeNames)
        if (name == QLatin1String(text))
            return mode;
    return ScanMode::pos;
}

QString scanModeName(ScanMode mode) {
    for (const auto& [value, text] : scanModeNames)
        if (value == mode)
            return QString::fromLatin1(text);
    return QStringLiteral("pos");
}

QString scanModeText(ScanMode mode) {
    return QStringLiteral("ScanMode.") + scanModeName(mode);
}
