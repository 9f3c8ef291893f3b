#pragma once

#include "core/theme/colors.h"

#include <QPushButton>
#include <QScrollArea>

#include <optional>

// A filter chip: its label on the card colour with a thin border; selected,
// filled with its hue's tint (the primary colour's without a hue) and
// bordered in the hue. Every tap reports itself, selected or not; what a tap
// means is the owner's choice.
class LChip : public QPushButton {
    Q_OBJECT

public:
    LChip(const QString& label, std::optional<Hue> hue, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A tap checks nothing by itself: the owner shows the selection.
    void nextCheckState() override {}

private:
    std::optional<Hue> m_hue;
};

// A horizontally scrolling row of filter chips, 8 px apart, each named
// "chip-" and its key ("chip-all" for the empty key). The owner shows which
// one is selected (setSelected) and hears each tap (chipClicked).
class LChipRow : public QScrollArea {
    Q_OBJECT

public:
    struct Chip {
        QString label;
        // Empty for the chip that clears the filter.
        QString key;
        std::optional<Hue> hue = std::nullopt;
    };

    explicit LChipRow(const QList<Chip>& chips, QWidget* parent = nullptr);

    // Checks the chip of `key` and unchecks the others.
    void setSelected(const QString& key);
    LChip* chip(const QString& key) const;

signals:
    void chipClicked(const QString& key);

private:
    QList<std::pair<LChip*, QString>> m_chips;
};
