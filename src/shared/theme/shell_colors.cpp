#include "shared/theme/shell_colors.h"

namespace {
ShellColors& held() {
    static ShellColors colors = ShellColors::light();
    return colors;
}
} // namespace

ShellColors ShellColors::light() {
    return ShellColors{
        .dark = false,
        .background = QColor(0xF8F9FB),
        .border = QColor(0xE5E7EB),
        .card = QColor(Qt::white),
        .error = QColor(0xDC2626),
        .primary = QColor(0x0D9488),
        .secondary = QColor(0x10B981),
        .surface = QColor(Qt::white),
        .textPrimary = QColor(0x0F172A),
        .textSecondary = QColor(0x94A3B8),
        .inputFill = QColor(0xF1F3F5),
    };
}

ShellColors ShellColors::darkColors() {
    return ShellColors{
        .dark = true,
        .background = QColor(0x0F172A),
        .border = QColor(0x374151),
        .card = QColor(0x1F2937),
        .error = QColor(0xF87171),
        .primary = QColor(0x14B8A6),
        .secondary = QColor(0x34D399),
        .surface = QColor(0x111827),
        .textPrimary = QColor(0xF3F4F6),
        .textSecondary = QColor(0x64748B),
        .inputFill = QColor(0x0F1729),
    };
}

const ShellColors& ShellColors::current() {
    return held();
}

void ShellColors::setCurrent(const ShellColors& colors) {
    held() = colors;
}
