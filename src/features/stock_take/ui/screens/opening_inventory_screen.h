#pragma once

#include <QWidget>

#include <memory>

class Database;
class LButton;
class LListBody;
class OpeningInventoryDelegate;
class OpeningInventoryEdits;
class OpeningInventoryModel;
class OpeningInventoryRepository;
class ProductListNotifier;
class QLabel;
class QListView;
class QVBoxLayout;
class TitleSearch;

// The opening inventory (route "opening-inventory"): every active product
// with a quantity field (one per active variant for a product with
// variants); the counted quantities typed there that differ from the stored
// ones wait as edits, shown by the highlighted cards and the save bar, whose
// "Save All" writes them, in the order they were made, in one transaction.
// The list follows the database; a search narrows it by name, code or
// Arabic name.
class OpeningInventoryScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        OpeningInventoryRepository& repository;
        Database& database;
    };

    explicit OpeningInventoryScreen(Services services, QWidget* parent = nullptr);
    ~OpeningInventoryScreen() override;

    ProductListNotifier& list() const { return *m_list; }
    OpeningInventoryEdits& edits() const { return *m_edits; }
    OpeningInventoryModel& model() const { return *m_model; }
    OpeningInventoryDelegate& delegate() const { return *m_delegate; }
    QListView* view() const;
    void saveAll();

private:
    void buildHeader(QVBoxLayout* layout);
    void buildSaveBar(QVBoxLayout* layout);
    void renderList();
    void renderSaveBar();

    Services m_services;
    std::unique_ptr<ProductListNotifier> m_list;
    std::unique_ptr<OpeningInventoryEdits> m_edits;
    OpeningInventoryModel* m_model = nullptr;
    OpeningInventoryDelegate* m_delegate = nullptr;
    TitleSearch* m_search = nullptr;
    LListBody* m_body = nullptr;
    QWidget* m_saveBar = nullptr;
    QLabel* m_editedCount = nullptr;
    LButton* m_saveButton = nullptr;
    bool m_saving = false;
};
