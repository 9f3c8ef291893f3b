#include "features/pos/ui/widgets/category_tabs.h"

#include "features/pos/providers/pos_product_filter.h"
#include "features/pos/ui/pos_texts.h"
#include "features/products/providers/category_chips.h"
#include "features/products/providers/product_category_list_provider.h"
#include "shared/theme/shell_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QString chipLabel(const Category& category) {
    const bool rtl = QLocale().textDirection() == Qt::RightToLeft;
    return rtl && category.nameAr && !category.nameAr->isEmpty() ? *category.nameAr : category.name;
}

QPushButton* chip(const QString& text, bool selected, bool small, QWidget* parent) {
    const ShellColors& colors = ShellColors::current();
    // A category name is shown as it stands: "&" would otherwise mark a shortcut.
    auto* button = new QPushButton(QString(text).replace(u'&', QStringLiteral("&&")), parent);
    button->setObjectName(QStringLiteral("categoryChip"));
    button->setCheckable(true);
    button->setChecked(selected);
    button->setCursor(Qt::PointingHandCursor);
    QColor selectedGround = colors.primary;
    selectedGround.setAlphaF(colors.dark ? 0.28 : 0.14);
    QColor selectedBorder = colors.primary;
    selectedBorder.setAlphaF(0.3);
    button->setStyleSheet(
        QStringLiteral("QPushButton{border:1px solid %1;border-radius:%7px;padding:%5;"
                       "font-size:%6pt;color:%2;background:%3;}"
                       "QPushButton:checked{background:%4;color:%8;border-color:%9;"
                       "font-weight:600;}")
            .arg(colors.border.name(), colors.textSecondary.name(), colors.inputFill.name(),
                 selectedGround.name(QColor::HexArgb),
                 small ? QStringLiteral("2px 8px") : QStringLiteral("4px 12px"),
                 small ? QStringLiteral("11") : QStringLiteral("12"),
                 small ? QStringLiteral("13") : QStringLiteral("16"), colors.primary.name(),
                 selectedBorder.name(QColor::HexArgb)));
    return button;
}

QScrollArea* chipRow(QHBoxLayout*& row, int height, int spacing, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Scrolled by the wheel (see eventFilter) or by dragging, without a bar.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedHeight(height);
    auto* strip = new QWidget(area);
    strip->setAutoFillBackground(false);
    row = new QHBoxLayout(strip);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(spacing);
    area->setWidget(strip);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace

CategoryTabs::CategoryTabs(PosProductFilter& filter, ProductCategoryListProvider& categories,
                           QWidget* parent)
    : QWidget(parent)
    , m_filter(filter)
    , m_categories(categories) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_topArea = chipRow(m_top, 48, 8, this);
    m_subArea = chipRow(m_sub, 40, 6, this);
    layout->addWidget(m_topArea);
    layout->addWidget(m_subArea);
    m_topArea->viewport()->installEventFilter(this);
    m_subArea->viewport()->installEventFilter(this);
    connect(&m_categories, &ProductCategoryListProvider::changed, this, &CategoryTabs::render);
    connect(&m_filter, &PosProductFilter::changed, this, &CategoryTabs::render);
    render();
}

void CategoryTabs::choose(const std::optional<QString>& id, bool top) {
    // Tapped again, a chosen chip clears its choice.
    if (top) {
        m_filter.setSelectedCategory(id == m_filter.selectedCategory() ? std::nullopt : id);
        m_filter.setSelectedSubcategory(std::nullopt);
    } else {
        m_filter.setSelectedSubcategory(id == m_filter.selectedSubcategory() ? std::nullopt : id);
    }
    m_filter.setSearchQuery(QString());
    emit chipTapped();
}

void CategoryTabs::render() {
    const PosTexts& texts = PosTexts::current();
    const QList<Category>& categories = m_categories.state();
    clearLayout(m_top);
    clearLayout(m_sub);
    const auto fill = [this, &texts](QHBoxLayout* row, const QList<Category>& choices,
                                     const std::optional<QString>& selected, bool top) {
        QWidget* strip = row->parentWidget();
        QPushButton* all = chip(texts.all, !selected, !top, strip);
        connect(all, &QPushButton::clicked, this, [this, top] { choose(std::nullopt, top); });
        row->addWidget(all);
        for (const Category& c : choices) {
            QPushButton* button = chip(chipLabel(c), selected == c.id, !top, strip);
            connect(button, &QPushButton::clicked, this,
                    [this, top, id = c.id] { choose(id, top); });
            row->addWidget(button);
        }
        row->addStretch(1);
    };
    fill(m_top, topLevelCategories(categories), m_filter.selectedCategory(), true);
    QList<Category> children;
    if (m_filter.selectedCategory())
        children = childCategories(categories, *m_filter.selectedCategory());
    m_subArea->setVisible(!children.isEmpty());
    if (!children.isEmpty())
        fill(m_sub, children, m_filter.selectedSubcategory(), false);
}

bool CategoryTabs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // A row of chips scrolls sideways under the wheel.
        QScrollArea* area = watched == m_topArea->viewport() ? m_topArea : m_subArea;
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        const int step = delta.x() != 0 ? delta.x() : delta.y();
        QScrollBar* bar = area->horizontalScrollBar();
        bar->setValue(bar->value() - (isRightToLeft() ? -step : step));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CategoryTabs::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        render();
}
