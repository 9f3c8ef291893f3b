#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class AppContext;
class ProductListNotifier;
class ProductListTile;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
struct Product;

// The catalogue's main screen (route "products"): active products page by
// page with infinite scrolling, a search, two rows of category chips, a sort
// menu, and quick edit and delete on each row.
class ProductListScreen : public QWidget {
    Q_OBJECT

public:
    explicit ProductListScreen(AppContext& context, QWidget* parent = nullptr);
    ~ProductListScreen() override;

    ProductListNotifier& list() const { return *m_list; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QList<ProductListTile*> tiles() const;

    // Asks, deletes when confirmed, and reports it.
    QCoro::Task<void> confirmDelete(Product product);

private:
    void render();
    void renderChips();
    void rebuildTiles();
    void appendTiles(qsizetype from);
    void onScroll(int value);

    AppContext& m_context;
    std::unique_ptr<ProductListNotifier> m_list;
    QVBoxLayout* m_chipRows;
    QHBoxLayout* m_topChips;
    QHBoxLayout* m_subChips;
    QStackedWidget* m_body;
    QWidget* m_shimmer;
    QWidget* m_empty;
    QLabel* m_error;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rows;
    QWidget* m_loadingMore;
    QStringList m_shownIds;
};
