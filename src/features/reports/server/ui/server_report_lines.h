#pragma once

#include "core/theme/colors.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <vector>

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

// The lines of a report, fed each answer. A line's row (its texts, amounts
// grouped, dates written out) is made when it is first asked for, by the view
// as it shows the line, and kept: an answer of 100,000 lines costs the lines
// on screen, not every line, before its first paint.
class ServerReportLineModel : public QAbstractListModel {
public:
    // The row of the answer's line at an index.
    using RowMaker = std::function<ServerReportRow(qsizetype)>;

    using QAbstractListModel::QAbstractListModel;

    // The answer's `count` lines, each made by `make` when first asked for.
    // Lines are matched by place: a report's lines have no lasting identity
    // across periods and filters, so the lines both answers hold change in
    // place and the longer answer's tail is inserted or removed. A row made
    // already is made again and compared, and announced when it changed; a
    // row never made has never been shown.
    void setRows(qsizetype count, RowMaker make);
    // Rows made beforehand.
    void setRows(QList<ServerReportRow> rows);
    const ServerReportRow& row(int index) const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    qsizetype m_count = 0;
    RowMaker m_make;
    // The rows made so far, by index; none where not yet asked for.
    mutable std::vector<std::unique_ptr<ServerReportRow>> m_made;
};

class ServerReportLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
