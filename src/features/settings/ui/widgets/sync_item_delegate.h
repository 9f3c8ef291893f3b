#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints one entry of the sync log from the roles of SyncLogModel, as a card:
// the entity's icon, the title (operation and entity), a detail line (a cloud
// going up or down, a pull's record count, the age) and the status badge at
// the end; for a failure with a reason, a box with the reason (at most three
// lines) and the retries so far; in the Failed tab a Retry button at the end
// edge, whose click the delegate reports. Parts are placed by the view's
// layout direction and the height follows the view's width; colours come
// from the theme in force.
class SyncItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // Where the parts of a row go, in view coordinates; null: not shown.
    struct Parts {
        QRect card;
        QRect icon;
        QRect title;
        QRect cloud;
        QRect recordCount;
        QRect detail;
        QRect badge;
        QRect errorBox;
        QRect errorText;
        // The reason as shown: wrapped, at most three lines.
        QStringList errorLines;
        QRect retries;
        QRect retry;
    };

    explicit SyncItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    Parts partsOf(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The parts of the row at `index` as `view` shows it now.
    Parts partsIn(const QAbstractItemView* view, const QModelIndex& index) const;

signals:
    // The Retry button of the row was clicked.
    void retryClicked(const QModelIndex& index);

private:
    void paintError(QPainter* painter, const Parts& parts, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;
    void paintRetry(QPainter* painter, const QRect& box, const QStyleOptionViewItem& option) const;
};
