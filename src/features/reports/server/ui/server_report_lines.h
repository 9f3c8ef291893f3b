#pragma once

#include "core/theme/colors.h"
#include "core/utils/following_list_model.h"

#include <QStringList>
#include <QStyledItemDelegate>

// One line of a server report as it is drawn: a title (with an optional small
// tag), lines under it, figures at the end over a status badge, and for the
// ranking a place and a bar.
struct ServerReportRow {
    QString key;
    QString title;
    QString tag;
    QStringList details;
    QStringList figures;
    QString badge;
    Hue badgeHue = Hue::slate;
    // The ranking's place from 1; 0 for none.
    int rank = 0;
    // The bar's filled share, 0 to 1; below 0 for none.
    double bar = -1.0;
    // The figures' first line in the success colour (the ranking's revenue).
    bool figureIsMoney = false;
    // A variant under its product.
    bool indented = false;

    bool operator==(const ServerReportRow&) const = default;
};

// The lines of a report, fed each answer.
class ServerReportLineModel : public FollowingListModel<ServerReportRow> {
public:
    using FollowingListModel::FollowingListModel;

    void setRows(QList<ServerReportRow> rows);
    const ServerReportRow& row(int index) const { return m_rows.at(index); }
    QVariant data(const QModelIndex& index, int role) const override;
};

class ServerReportLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
