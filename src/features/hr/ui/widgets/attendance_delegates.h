#pragma once

#include "features/hr/data/attendance_repository.h"
#include "features/hr/providers/attendance_rules.h"

#include <QHash>
#include <QStyledItemDelegate>

#include <array>

class QListView;

// Paints one employee's day: the initial, the name, the day's check-in and
// check-out, the quick Check In or Check Out button, and a chip per status,
// the day's filled. Taps on a chip or the quick button are answered here
// (editorEvent) and reported; no widget per employee.
class AttendanceDayDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 8;

    explicit AttendanceDayDelegate(QListView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a row in `rect` draws its parts, in view coordinates.
    struct Parts {
        QRect card;
        QRect avatar;
        QRect name;
        QRect times;
        QRect quick;
        std::array<QRect, 5> chips;
    };
    static Parts partsOf(const QRect& rect, Qt::LayoutDirection direction,
                         const std::optional<Attendance>& day);

signals:
    void statusTapped(int row, AttendanceStatus status);
    void quickTapped(int row, attendance_rules::QuickAction action);

private:
    QListView* m_view;
};

// Paints one employee's month (a row of the same list of employees): the initial and name, then the
// count of each status on its hue, or a busy line while the counts are read.
class AttendanceMonthDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 8;

    using QStyledItemDelegate::QStyledItemDelegate;

    // The month's counts by contact id; none: still being read.
    void setSummaries(std::optional<QHash<QString, AttendanceMonthSummary>> summaries) {
        m_summaries = std::move(summaries);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::optional<QHash<QString, AttendanceMonthSummary>> m_summaries;
};
