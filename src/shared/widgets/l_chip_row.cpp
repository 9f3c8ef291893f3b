/*
 * Builds a strip of self-painted pills once, in the constructor, and keeps each beside its key in
 * m_chips. A click only emits chipClicked; the owner answers with setSelected, which sets the
 * checked state that paintEvent turns into colours. The set of chips and the row's height stay as
 * the constructor made them.
 */
#include "shared/widgets/l_chip_row.h"

#include "shared/theme/shell_colors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace {

constexpr int chipPaddingX = 12;
constexpr int chipPaddingY = 6;
constexpr int chipGap = 8;

} // namespace

LChip::LChip(const QString& label, std::optional<Hue> hue, QWidget* parent)
    : QPushButton(label, parent)
    , m_hue(hue) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The padding is added on both sides: a label 40 wide and 16 high gives a chip of 64 by 28. The
// fixed size policy holds the chip to this size.
QSize LChip::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * chipPaddingX,
            metrics.height() + 2 * chipPaddingY};
}

void LChip::paintEvent(QPaintEvent*) {
    const ShellColors& colors = ShellColors::current();
    QColor border = colors.border;
    QColor fill = colors.card;
    QColor ink = colors.textPrimary;
    if (isChecked()) {
        const QColor solid = m_hue ? colors.tint(*m_hue).solid : colors.primary;
        border = solid;
        fill = solid;
        // Only the fill is thinned to a fifth; the border took its copy of the colour before and
        // stays opaque.
        fill.setAlphaF(0.2);
        ink = colors.textPrimary;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that a one-pixel pen centred on the path covers whole pixels and is
    // not cut at the widget's edge.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(area, area.height() / 2, area.height() / 2);
    // The card colour goes first because a checked chip's fill is translucent and would otherwise
    // mix with whatever lies behind the row.
    painter.fillPath(path, colors.card);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, hasFocus() ? 2 : 1));
    painter.drawPath(path);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

LChipRow::LChipRow(const QList<Chip>& chips, QWidget* parent)
    : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* strip = new QWidget(this);
    strip->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(chipGap);
    int height = 0;
    for (const Chip& spec : chips) {
        auto* chip = new LChip(spec.label, spec.hue, strip);
        chip->setObjectName(QStringLiteral("chip-") +
                            (spec.key.isEmpty() ? QStringLiteral("all") : spec.key));
        // The key is captured by value, since the list it comes from belongs to the caller and
        // need not outlive the constructor.
        connect(chip, &QPushButton::clicked, this,
                [this, key = spec.key] { emit chipClicked(key); });
        row->addWidget(chip);
        m_chips.append({chip, spec.key});
        height = std::max(height, chip->sizeHint().height());
    }
    // The stretch takes the spare width, keeping the chips together at the leading end.
    row->addStretch(1);
    setWidget(strip);
    // The scroll bar's height is reserved even while it is hidden, so its appearance covers no
    // chip: chips 28 high and a bar of 14 make 42.
    setFixedHeight(height + horizontalScrollBar()->sizeHint().height());
}

// An unknown key leaves every chip unchecked. Checking a chip from code emits no clicked(), so
// calling this from a chipClicked handler does not loop.
void LChipRow::setSelected(const QString& key) {
    for (const auto& [chip, chipKey] : m_chips)
        chip->setChecked(chipKey == key);
}

// Null for a key no chip has; if a key occurs twice, the first chip is returned.
LChip* LChipRow::chip(const QString& key) const {
    for (const auto& [chip, chipKey] : m_chips)
        if (chipKey == key)
            return chip;
    return nullptr;
}
