#pragma once

#include "core/l10n/reading_name.h"

#include <QPushButton>
#include <QScrollArea>

class QHBoxLayout;

// A chip: a rounded checkable button of a filter row. Its label is shown as
// it stands (an "&" is no shortcut mark); the theme draws it (component
// "chip"), the small size for a second row.
class LChip : public QPushButton {
    Q_OBJECT
public:
    explicit LChip(const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString label() const { return m_label; }
    void setSmall(bool small);

private:
    QString m_label;
};

// One choice of a chip row: its key (empty for "all"), its label and the
// object name its chip takes (for tests and accessibility).
struct LChipItem {
    QString key;
    QString label;
    QString objectName;
    bool operator==(const LChipItem&) const = default;
};

// "All" (key empty) and a chip for each record: its id the key, its name in
// the reading language the label; every chip named `objectName`.
template <class Record>
QList<LChipItem> recordChipItems(const QString& allLabel, const QList<Record>& records,
                                 const QString& objectName = {}) {
    QList<LChipItem> items{{QString(), allLabel, objectName}};
    for (const Record& record : records)
        items.append({record.id, readingName(record), objectName});
    return items;
}

// A row of chips of which one is chosen, scrolled sideways (by the wheel or
// a drag) when wider than the window, without a bar. The row only shows the
// choice: a tap reports the chip's key and the owner decides what is chosen
// next and calls setSelected (or setItems) with it.
class LChipRow : public QScrollArea {
    Q_OBJECT
public:
    struct Options {
        bool small = false;
        int spacing = 8;
        // Space at either end of the row.
        int inset = 0;
    };

    explicit LChipRow(Options options, QWidget* parent = nullptr);
    explicit LChipRow(QWidget* parent = nullptr)
        : LChipRow(Options{}, parent) {}

    // Shows these chips, the one of `selected` chosen. Chips of an unchanged
    // list are kept.
    void setItems(const QList<LChipItem>& items, const QString& selected);
    void setSelected(const QString& key);
    QString selected() const { return m_selected; }
    const QList<LChip*>& chips() const { return m_chips; }

    // As tall as its chips, as wide as the room it is given.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void chipTapped(const QString& key);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Options m_options;
    QWidget* m_strip;
    QHBoxLayout* m_row;
    QList<LChipItem> m_items;
    QList<LChip*> m_chips;
    QString m_selected;
};
