#pragma once

#include "features/purchasing/data/purchase_order_repository.h"
#include "features/purchasing/providers/po_items_notifier.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>

#include <optional>

// The purchase order being drafted or rewritten, apart from its form: the
// supplier, the order and expected dates, the notes, the lines with their
// products' names, what saving needs first and the save itself. The form
// shows it and hands it what is picked and typed; every change of the header
// is announced (the lines announce their own).
class PurchaseOrderDraft : public QObject {
    Q_OBJECT

public:
    // What a save lacks, in the order it is checked.
    enum class Missing { nothing, supplier, lines };

    // The range of days a picker offers and the day it starts at.
    struct DayChoice {
        QDate first;
        QDate last;
        QDate start;
    };

    // A new order dated `now`; `id` names a draft being rewritten.
    explicit PurchaseOrderDraft(std::optional<QString> id, QDateTime now,
                                QObject* parent = nullptr);

    const std::optional<QString>& id() const { return m_id; }
    PoItemsNotifier& items() { return m_items; }
    const PoItemsNotifier& items() const { return m_items; }
    const std::optional<QString>& supplierId() const { return m_supplierId; }
    const std::optional<QString>& supplierName() const { return m_supplierName; }
    const QDateTime& orderDate() const { return m_date; }
    const std::optional<QDateTime>& expectedDate() const { return m_expected; }
    const std::optional<QString>& notes() const { return m_notes; }
    // A line's product by name once known, else by its id.
    QString productName(const QString& productId) const;

    void setSupplier(const QString& id, const std::optional<QString>& name);
    void setOrderDate(const QDateTime& date);
    void setExpectedDate(const QDateTime& date);
    // Blank notes are none.
    void setNotes(const QString& typed);
    void addLine(const PurchaseOrderItemInput& line, const QString& productName);
    // Takes a stored order's header and lines (their unit names kept). A
    // supplier whose contact is gone keeps its id: the order saves with it.
    void load(const PurchaseOrderDetail& detail);

    Missing missing() const;
    // Creates the order or rewrites the draft; call only when nothing is
    // missing.
    QCoro::Task<void> save(PurchaseOrderRepository& repository) const;

    static DayChoice orderDateChoice(const QDateTime& orderDate);
    static DayChoice expectedDateChoice(const QDateTime& orderDate,
                                        const std::optional<QDateTime>& expected);
    DayChoice orderDateChoice() const { return orderDateChoice(m_date); }
    DayChoice expectedDateChoice() const { return expectedDateChoice(m_date, m_expected); }

signals:
    void changed();

private:
    std::optional<QString> m_id;
    PoItemsNotifier m_items;
    std::optional<QString> m_supplierId;
    std::optional<QString> m_supplierName;
    QDateTime m_date;
    std::optional<QDateTime> m_expected;
    std::optional<QString> m_notes;
    QHash<QString, QString> m_productNames;
};
