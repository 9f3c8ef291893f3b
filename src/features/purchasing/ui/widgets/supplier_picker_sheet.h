#pragma once

#include "core/db/tables/contacts_table.h"

#include <QWidget>

#include <functional>

class ContactListFilter;
class ContactListModel;
class ContactRepository;
class LBottomSheet;
class LSearchBar;
class QListView;

// The suppliers, live and searchable by name or phone, to pick one from.
class SupplierPicker : public QWidget {
    Q_OBJECT

public:
    explicit SupplierPicker(ContactRepository& contacts, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    ContactListModel* model() const { return m_model; }
    LSearchBar* searchBar() const { return m_search; }

signals:
    void picked(const Contact& supplier);

private:
    ContactListFilter* m_filter = nullptr;
    ContactListModel* m_model = nullptr;
    LSearchBar* m_search = nullptr;
    QListView* m_list = nullptr;
};

// Opens the picker in a sheet over `host`'s window; `onPicked` receives the
// chosen supplier and the sheet closes.
LBottomSheet* openSupplierPicker(QWidget* host, ContactRepository& contacts,
                                 std::function<void(const Contact&)> onPicked);
