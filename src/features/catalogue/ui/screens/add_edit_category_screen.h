#pragma once

#include "core/db/tables/categories_table.h"

#include <QWidget>

#include <memory>
#include <optional>

class CategoryRepository;
class LButton;
class LTextField;
class QComboBox;
class Router;
template <class T> class Watch;

// Creates a category, or edits the one whose id it is given (an id naming no
// category leaves the form creating). The parent choice offers every active
// category but the edited one and its descendants; the sort order must be a
// whole number.
class AddEditCategoryScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        CategoryRepository& repository;
        Router& router;
    };

    AddEditCategoryScreen(Services services, std::optional<QString> id, QWidget* parent = nullptr);
    ~AddEditCategoryScreen() override;

    void save();
    QComboBox* parentChoice() const { return m_parent; }

private:
    void buildFields();
    void load();
    void fillParents();
    void setSaving(bool saving);

    Services m_services;
    std::optional<QString> m_id;
    std::optional<Category> m_existing;
    std::optional<QString> m_parentId;
    std::unique_ptr<Watch<QList<Category>>> m_categories;
    bool m_saving = false;
    bool m_loading = false;
    LTextField* m_name = nullptr;
    LTextField* m_nameAr = nullptr;
    QComboBox* m_parent = nullptr;
    LTextField* m_sortOrder = nullptr;
    LButton* m_topSave = nullptr;
    LButton* m_bottomSave = nullptr;
};
