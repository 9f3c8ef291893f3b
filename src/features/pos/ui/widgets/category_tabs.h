#pragma once

#include <QWidget>

class LChipRow;
class PosProductFilter;
class ProductCategoryListProvider;

// The point-of-sale category chips: "All" and the top categories in a first
// row; while a category with children is chosen, "All" and its children in a
// second row. A chip tap chooses (or, tapped again, clears) its category and
// empties the search query; the search field keeps its text. A top category
// stands for its whole subtree, a child for its own products.
class CategoryTabs : public QWidget {
    Q_OBJECT

public:
    CategoryTabs(PosProductFilter& filter, ProductCategoryListProvider& categories,
                 QWidget* parent = nullptr);

    // Rebuilds the chips from the categories and the filter's choice.
    void render();

signals:
    // A chip was tapped; the search query is now empty.
    void chipTapped();

protected:
    void changeEvent(QEvent* event) override;

private:
    void choose(const std::optional<QString>& id, bool top);

    PosProductFilter& m_filter;
    ProductCategoryListProvider& m_categories;
    LChipRow* m_top;
    LChipRow* m_sub;
};
