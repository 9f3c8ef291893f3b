#pragma once

#include <QWidget>

class LoadStateStack;
class QLabel;
class QListView;
class Router;
class SupplierDuesModel;
class SupplierDuesRepository;

// What the business owes its suppliers: a summary of the total outstanding
// and how many suppliers are owed, over one card per supplier with a line on
// the payables account, largest balance first. The list follows the
// database; a card opens that supplier's page.
class SupplierDuesScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        SupplierDuesRepository& repository;
        Router& router;
    };

    explicit SupplierDuesScreen(Services services, QWidget* parent = nullptr);

    SupplierDuesModel* model() const { return m_model; }
    void openSupplier(int row);

signals:
    // The dues were read (or failed to read) and are shown.
    void rendered();

private:
    QWidget* buildSummary();
    void render();

    Services m_services;
    SupplierDuesModel* m_model = nullptr;
    LoadStateStack* m_states = nullptr;
    QWidget* m_summary = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_count = nullptr;
    QListView* m_view = nullptr;
};
