#pragma once

#include "core/db/tables/contacts_table.h"

#include <QWidget>

#include <optional>

class ContactRepository;
class LButton;
class LTextField;
class QCheckBox;
class QLabel;
class QVBoxLayout;
class Router;

// Creates a contact, or edits the one whose id it is given. Save stays
// disabled until an edited contact has been read; an id that names no
// contact leaves the form in creation mode. Only the name is required; the
// opening balance must be a number (empty is 0).
class AddEditContactScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ContactRepository& repository;
        Router& router;
    };

    AddEditContactScreen(Services services, std::optional<QString> id, QWidget* parent = nullptr);

    void save();

private:
    void buildFields();
    void buildKinds();
    void load();
    void fill(const Contact& contact);
    void setSaving(bool saving);
    void setSaveEnabled(bool enabled);

    Services m_services;
    std::optional<QString> m_id;
    std::optional<Contact> m_loaded;
    bool m_saving = false;
    QVBoxLayout* m_column = nullptr;
    LTextField* m_name = nullptr;
    LTextField* m_phone = nullptr;
    LTextField* m_email = nullptr;
    LTextField* m_address = nullptr;
    LTextField* m_taxNumber = nullptr;
    LTextField* m_balance = nullptr;
    QCheckBox* m_customer = nullptr;
    QCheckBox* m_supplier = nullptr;
    QCheckBox* m_employee = nullptr;
    LButton* m_topSave = nullptr;
    LButton* m_bottomSave = nullptr;
};
