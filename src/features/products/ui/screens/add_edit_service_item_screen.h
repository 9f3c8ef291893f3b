#pragma once

#include <QWidget>

#include <optional>

class LButton;
class LTextField;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class Router;
class ServiceItemRepository;

// Creates a service item (no id) or edits and deletes the one with that
// local id. Name, code and selling price are required; tax and discount are
// percentages, 0 when left empty. The description goes to the server only,
// so an edit starts with it empty.
class AddEditServiceItemScreen : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ServiceItemRepository& repository;
        Router& router;
    };

    AddEditServiceItemScreen(Services services, std::optional<QString> id,
                             QWidget* parent = nullptr);

    void save();
    void remove();

private:
    void buildForm();
    void load();
    void setSaving(bool saving);

    Services m_services;
    std::optional<QString> m_id;
    bool m_saving = false;
    QStackedWidget* m_pages = nullptr;
    QToolButton* m_delete = nullptr;
    LTextField* m_name = nullptr;
    LTextField* m_nameAr = nullptr;
    LTextField* m_code = nullptr;
    LTextField* m_price = nullptr;
    LTextField* m_tax = nullptr;
    LTextField* m_discount = nullptr;
    QPlainTextEdit* m_description = nullptr;
    LButton* m_save = nullptr;
};
