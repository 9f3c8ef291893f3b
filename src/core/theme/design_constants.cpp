#include "core/theme/design_constants.h"

#include <array>

namespace {

struct StatusPair {
    std::array<Argb, 2> bases;
    Argb lightBackground, lightForeground, darkBackground, darkForeground;
};

constexpr std::array<StatusPair, 5> tintedStatuses{{
    {{0xFF22C55E, 0xFF16A34A}, 0xFFDCFCE7, 0xFF166534, 0x4D14532D, 0xFF4ADE80},
    {{0xFFEF4444, 0xFFDC2626}, 0xFFFEE2E2, 0xFF991B1B, 0x4D7F1D1D, 0xFFF87171},
    {{0xFFF59E0B, 0xFFD97706}, 0xFFFEF3C7, 0xFF92400E, 0x4D78350F, 0xFFFACC15},
    {{0xFF3B82F6, 0xFF3B82F6}, 0xFFDBEAFE, 0xFF1E40AF, 0x4D1E3A5F, 0xFF60A5FA},
    {{0xFF8B5CF6, 0xFF8B5CF6}, 0xFFF3E8FF, 0xFF6B21A8, 0x4D581C87, 0xFFC084FC},
}};

constexpr StatusPair neutralStatus{{0, 0}, 0xFFF3F4F6, 0xFF1F2937, 0xFF374151, 0xFFD1D5DB};

} // namespace

QList<BoxShadow> AppShadows::card(Brightness brightness) {
    const bool light = brightness == Brightness::light;
    constexpr Argb black = 0xFF000000;
    return {
        {withOpacity(black, light ? 0.04 : 0.20), 0, 1, 3},
        {withOpacity(black, light ? 0.02 : 0.10), 0, 1, 2},
    };
}

std::pair<Argb, Argb> StatusColors::resolve(Argb base, Brightness brightness) {
    StatusPair found = neutralStatus;
    for (const StatusPair& entry : tintedStatuses) {
        if (entry.bases[0] == base || entry.bases[1] == base)
            found = entry;
    }
    if (brightness == Brightness::light)
        return {found.lightBackground, found.lightForeground};
    return {found.darkBackground, found.darkForeground};
}
