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

// The customers or the suppliers, live and searchable by name, phone or
// e-mail, to pick one from. The caller gives the texts of its area.
class ContactPicker : public QWidget {
    Q_OBJECT

public:
    enum class Kind { customer, supplier };
    struct Texts {
        QString title;
        QString search;
        // Shown when no contact of the kind matches.
        QString none;
    };

    ContactPicker(ContactRepository& contacts, Kind kind, const Texts& texts,
                  QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    ContactListModel* model() const { return m_model; }
    LSearchBar* searchBar() const { return m_search; }

signals:
    void picked(const Contact& contact);

private:
    ContactListFilter* m_filter = nullptr;
    ContactListModel* m_model = nullptr;
    LSearchBar* m_search = nullptr;
    QListView* m_list = nullptr;
};

// Opens the picker in a sheet over `host`'s window; `onPicked` receives the
// chosen contact and the sheet closes.
LBottomSheet* openContactPicker(QWidget* host, ContactRepository& contacts,
                                ContactPicker::Kind kind, const ContactPicker::Texts& texts,
                                std::function<void(const Contact&)> onPicked);
