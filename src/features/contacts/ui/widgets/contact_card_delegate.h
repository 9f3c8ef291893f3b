#pragma once

#include "core/theme/colors.h"

#include <QStyledItemDelegate>

struct Contact;

// Draws one contact of the list as a card: the initial in a round avatar, the
// name, the phone, the kind badges and the stored balance (green above 0, the
// error colour below, faded at 0). Right-to-left layouts are mirrored.
class ContactCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The avatar's letter: the name's first character upper-cased, "?" when empty.
    static QString initialOf(const QString& name);
    // The kind badges in order, each (label, hue).
    static QList<std::pair<QString, Hue>> badgesOf(const Contact& contact);
};
