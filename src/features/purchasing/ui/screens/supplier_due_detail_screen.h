#pragma once

#include "features/purchasing/data/supplier_dues_repository.h"

#include <QWidget>

#include <memory>

class DocumentLinesModel;
class LButton;
class LoadStateStack;
class QLabel;
class Router;

// One supplier's account: its outstanding balance over the payables lines
// behind it, newest first, each with the balance after it. It follows the
// database, and offers a new payment.
class SupplierDueDetailScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        SupplierDuesRepository& repository;
        Router& router;
    };

    // Without a title, the report's.
    SupplierDueDetailScreen(Services services, QString contactId, QString title,
                            QWidget* parent = nullptr);
    ~SupplierDueDetailScreen() override;

    // Reads the supplier's account again (Retry, F5).
    void reload();
    void openLine(int row);

signals:
    // The account was read (or failed to read) and is shown.
    void rendered();

private:
    QWidget* buildBalanceHeader();
    QWidget* buildLinesCard();
    void showStatement(const SupplierStatement& statement);

    Services m_services;
    QString m_contactId;
    std::unique_ptr<QObject> m_watch;
    SupplierStatement m_statement;
    LoadStateStack* m_states = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_balance = nullptr;
    QLabel* m_badge = nullptr;
    DocumentLinesModel* m_lines = nullptr;
    QWidget* m_linesView = nullptr;
    QWidget* m_noLines = nullptr;
};
