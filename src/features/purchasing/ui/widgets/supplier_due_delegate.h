#pragma once

#include "core/theme/colors.h"
#include "features/purchasing/providers/supplier_due_rules.h"

#include <QStyledItemDelegate>

class SupplierDuesModel;

// Paints one supplier's dues as a card: an avatar with the name's initial in
// the standing's hue, the name, what was bought and paid, and at the end the
// balance (without its sign) over the standing's badge.
class SupplierDueDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 10;

    explicit SupplierDueDelegate(const SupplierDuesModel& model, QObject* parent = nullptr);

    // The hue and badge text of a standing.
    static Hue hueOf(supplier_dues::Standing standing);
    static QString badgeOf(supplier_dues::Standing standing);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const SupplierDuesModel& m_model;
};
