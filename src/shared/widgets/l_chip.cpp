#include "shared/widgets/l_chip.h"

#include "shared/theme/look.h"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QWheelEvent>

LChip::LChip(const QString& label, QWidget* parent)
    : QPushButton(parent) {
    look::setComponent(this, look::Component::chip);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setLabel(label);
}

void LChip::setLabel(const QString& label) {
    m_label = label;
    setText(QString(label).replace(u'&', QStringLiteral("&&")));
    setAccessibleName(label);
}

void LChip::setSmall(bool small) {
    setProperty("chipSize", small ? QStringLiteral("small") : QString());
    look::repolish(this);
}

LChipRow::LChipRow(Options options, QWidget* parent)
    : QScrollArea(parent)
    , m_options(options) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_strip = new QWidget(this);
    m_row = new QHBoxLayout(m_strip);
    m_row->setContentsMargins(options.inset, 0, options.inset, 0);
    m_row->setSpacing(options.spacing);
    m_row->addStretch(1);
    setWidget(m_strip);
    viewport()->setAutoFillBackground(false);
    // The chips' sizes change with the theme and the language.
    m_strip->installEventFilter(this);
}

void LChipRow::setItems(const QList<LChipItem>& items, const QString& selected) {
    if (items != m_items) {
        // Chips go later: this may run inside one of their own signals.
        for (LChip* chip : std::as_const(m_chips)) {
            m_row->removeWidget(chip);
            chip->hide();
            chip->deleteLater();
        }
        m_chips.clear();
        m_items = items;
        for (const LChipItem& item : items) {
            auto* chip = new LChip(item.label, m_strip);
            if (!item.objectName.isEmpty())
                chip->setObjectName(item.objectName);
            chip->setSmall(m_options.small);
            connect(chip, &QPushButton::clicked, this, [this, chip, key = item.key] {
                // The owner chooses: until then the chip shows the choice standing.
                chip->setChecked(key == m_selected);
                emit chipTapped(key);
            });
            m_row->insertWidget(m_row->count() - 1, chip);
            m_chips.append(chip);
        }
        updateGeometry();
    }
    setSelected(selected);
}

void LChipRow::setSelected(const QString& key) {
    m_selected = key;
    for (int index = 0; index < m_chips.size(); ++index)
        m_chips[index]->setChecked(m_items[index].key == key);
}

void LChipRow::wheelEvent(QWheelEvent* event) {
    // A row of chips scrolls sideways under the wheel; one whose chips all
    // show leaves the wheel to the page around it.
    QScrollBar* bar = horizontalScrollBar();
    if (bar->maximum() == bar->minimum()) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : delta.y();
    bar->setValue(bar->value() - (isRightToLeft() ? -step : step));
    event->accept();
}

bool LChipRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_strip && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize LChipRow::sizeHint() const {
    return {QScrollArea::sizeHint().width(), minimumSizeHint().height()};
}

QSize LChipRow::minimumSizeHint() const {
    // Room for the chips and a little air above and below them.
    return {0, m_chips.isEmpty() ? 0 : m_strip->sizeHint().height() + 8};
}
