#pragma once

#include "features/returns/data/return_repository.h"

#include <QWidget>

class ContactRepository;
class LChipRow;
class LListBody;
class QListView;
class ReturnListModel;
class Router;

// "Sales Returns" (route "sales-returns") and "Purchase Returns"
// ("purchase-returns"): the status chips, the live list of return cards with
// the party's name, a tap opening a return, and the button that opens a new
// one. The status choice outlives the screen.
class ReturnListScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ReturnRepository& repository;
        ContactRepository& contacts;
        ReturnFilter& filter;
        Router& router;
    };

    ReturnListScreen(Services services, ReturnKind kind, QWidget* parent = nullptr);

    ReturnListModel& model() const { return *m_model; }
    QListView* view() const { return m_view; }
    void openReturn(int row);
    void openCreate();

private:
    void renderChips();
    void render();

    Services m_services;
    ReturnKind m_kind;
    ReturnListModel* m_model;
    LChipRow* m_chips;
    LListBody* m_body;
    QListView* m_view;
};
