#pragma once

#include "features/returns/data/return_repository.h"

#include <QWidget>

class LButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// One sales return (route "sales-return-detail") or purchase return
// ("purchase-return-detail"): its number and status, date, refund method (a
// sales return's), reason and notes, its lines and total, and the action its
// status allows: Approve Return for a draft, Reverse Return for an approved
// one. Each asks first, then reads the return again.
class ReturnDetailScreen : public QWidget {
    Q_OBJECT

public:
    ReturnDetailScreen(ReturnRepository& repository, ReturnKind kind, QString id,
                       QWidget* parent = nullptr);

    // The status shown, empty before the first read or without a return.
    const QString& status() const { return m_status; }

    void approve();
    void reverse();

signals:
    // A read has been shown.
    void loaded();

private:
    // The parts every return has, whichever its kind.
    struct Shown {
        QString number;
        QString status;
        QDateTime returnDate;
        QString refundMethod;
        std::optional<QString> reason;
        std::optional<QString> notes;
        double total = 0.0;
        QList<ReturnItemInput> lines{};
    };

    void load();
    void render(const std::optional<Shown>& shown);
    void showMessage(const QString& text);
    void act(bool approving);
    QWidget* infoRow(const QString& label, const QString& value, QWidget* parent);

    ReturnRepository& m_repository;
    ReturnKind m_kind;
    QString m_id;
    QString m_status;
    QStackedWidget* m_stack;
    QLabel* m_message;
    QScrollArea* m_scroll;
};
