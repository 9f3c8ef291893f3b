/*
 * Shows the filter's category choice as two rows of chips and writes taps back to the filter. The
 * choice is not stored here: a tap goes through choose() to the filter, whose changed signal leads
 * to render(), as a change of the category list does.
 */
#include "features/pos/ui/widgets/category_tabs.h"

#include "features/pos/providers/pos_product_filter.h"
#include "features/pos/ui/pos_texts.h"
#include "features/products/providers/category_chips.h"
#include "features/products/providers/product_category_list_provider.h"
#include "shared/widgets/l_chip.h"

#include <QEvent>
#include <QVBoxLayout>

CategoryTabs::CategoryTabs(PosProductFilter& filter, ProductCategoryListProvider& categories,
                           QWidget* parent)
    : QWidget(parent)
    , m_filter(filter)
    , m_categories(categories) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_top = new LChipRow({.small = false, .spacing = 8, .inset = 16}, this);
    m_sub = new LChipRow({.small = true, .spacing = 6, .inset = 16}, this);
    layout->addWidget(m_top);
    layout->addWidget(m_sub);
    connect(m_top, &LChipRow::chipTapped, this, [this](const QString& id) {
        // An empty id is the "All" chip and becomes no choice; render() maps it back the same way
        // with value_or().
        choose(id.isEmpty() ? std::nullopt : std::optional(id), true);
    });
    connect(m_sub, &LChipRow::chipTapped, this, [this](const QString& id) {
        choose(id.isEmpty() ? std::nullopt : std::optional(id), false);
    });
    connect(&m_categories, &ProductCategoryListProvider::changed, this, &CategoryTabs::render);
    connect(&m_filter, &PosProductFilter::changed, this, &CategoryTabs::render);
    render();
}

// With A chosen, a tap on A gives nothing and a tap on B gives B. "All" carries no id, so it ends
// at no choice either way.
void CategoryTabs::choose(const std::optional<QString>& id, bool top) {
    // Tapped again, a chosen chip clears its choice.
    if (top) {
        m_filter.setSelectedCategory(id == m_filter.selectedCategory() ? std::nullopt : id);
        // The old subcategory belonged to the category just left, so it must not go on narrowing
        // the products.
        m_filter.setSelectedSubcategory(std::nullopt);
    } else {
        m_filter.setSelectedSubcategory(id == m_filter.selectedSubcategory() ? std::nullopt : id);
    }
    m_filter.setSearchQuery(QString());
    emit chipTapped();
}

void CategoryTabs::render() {
    const QString all = PosTexts::current().all;
    const QList<Category>& categories = m_categories.state();
    const QString chipName = QStringLiteral("categoryChip");
    m_top->setItems(recordChipItems(all, topLevelCategories(categories), chipName),
                    m_filter.selectedCategory().value_or(QString()));
    QList<Category> children;
    if (m_filter.selectedCategory())
        children = childCategories(categories, *m_filter.selectedCategory());
    // Without children the second row is hidden and keeps its old chips, which are replaced before
    // it is shown with new ones.
    m_sub->setVisible(!children.isEmpty());
    if (!children.isEmpty())
        m_sub->setItems(recordChipItems(all, children, chipName),
                        m_filter.selectedSubcategory().value_or(QString()));
}

void CategoryTabs::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Names and "All" in the new language.
    if (event->type() == QEvent::LanguageChange)
        render();
}
