#pragma once

#include "features/returns/data/return_repository.h"

#include <QWidget>

class ActionRunner;
class DocumentLinesModel;
class LButton;
class LoadStateStack;
class QGridLayout;
class QVBoxLayout;
class Router;
struct DocumentLineRow;

// One sales return (route "sales-return-detail") or purchase return
// ("purchase-return-detail"): its number and status, date, refund method (a
// sales return's), reason and notes, why the server does not hold it when it
// refused it, its lines and total, and the action its status allows: Approve Return for a draft,
// Reverse Return for an approved one, and only Delete Return for one the server did not accept
// (which could never be approved or reversed there). Each asks first, runs alone, says how it
// ended and reads the return again, or, once deleted, leaves it.
class ReturnDetailScreen : public QWidget {
    Q_OBJECT

public:
    struct Services {
        ReturnRepository& repository;
        Router& router;
    };

    // The parts every return has, whichever its kind.
    struct Shown {
        QString number;
        // As stored: a text the application does not know shows as itself.
        QString statusText;
        std::optional<ReturnStatus> status;
        QDateTime returnDate;
        QString refundMethod;
        std::optional<QString> reason;
        std::optional<QString> notes;
        double total = 0.0;
        QList<ReturnItemInput> lines{};
        // Why the server does not hold it (SalesReturnWithItems::failure).
        std::optional<QString> failure{};
        // The server did not accept it (SalesReturnWithItems::refused).
        bool refused = false;
    };

    ReturnDetailScreen(Services services, ReturnKind kind, QString id, QWidget* parent = nullptr);

    // The status shown; none before the first read, without a return or for
    // a status the application does not know.
    std::optional<ReturnStatus> status() const { return m_status; }
    const DocumentLinesModel& lines() const { return *m_lines; }
    bool isBusy() const;

    void approve();
    void reverse();
    void deleteReturn();

signals:
    // A read has been shown.
    void loaded();

private:
    void load();
    void render(const std::optional<Shown>& shown);
    QWidget* buildHeader(const Shown& shown, QWidget* parent);
    QWidget* buildLines(const Shown& shown, QWidget* parent);
    void addAction(const Shown& shown, QWidget* parent);
    void addFacts(const Shown& shown, QGridLayout* facts, QWidget* parent);

    Services m_services;
    ReturnKind m_kind;
    QString m_id;
    std::optional<ReturnStatus> m_status;
    LoadStateStack* m_states;
    QVBoxLayout* m_content;
    LButton* m_action = nullptr;
    ActionRunner* m_runner;
    DocumentLinesModel* m_lines;
};
