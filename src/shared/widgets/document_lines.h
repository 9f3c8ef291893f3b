#pragma once

#include "core/theme/colors.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

// One line of a document as its page shows it: what it is (a product's name,
// a data text), a muted detail under it (price × quantity), its quantity and
// its amount, all already formatted. A document may add a column for the
// unit price (before the amount) and a figure after the detail in a hue (a
// sales order line's profit); left empty, neither shows.
struct DocumentLineRow {
    QString name;
    QString detail{};
    QString quantity{};
    QString amount{};
    QString price{};
    QString note{};
    Hue noteHue = Hue::slate;

    bool operator==(const DocumentLineRow&) const = default;
};

// A document's lines as a list model: the page gives it every line at once
// (setLines) and a view shows them, never a widget per line. DisplayRole is
// the name; the other parts are roles of their own.
class DocumentLinesModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        DetailRole = Qt::UserRole + 1,
        QuantityRole,
        AmountRole,
        PriceRole,
        NoteRole,
        // The note's Hue, as an int.
        NoteHueRole
    };

    using QAbstractListModel::QAbstractListModel;

    void setLines(QList<DocumentLineRow> lines);
    const QList<DocumentLineRow>& lines() const { return m_lines; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<DocumentLineRow> m_lines;
};

// Paints a line as three columns (3 : 1 : 1): the name (up to two lines) over
// its detail (and note) at the reading start, the quantity centred, the
// amount at the end, with a hairline above each line; a line with a price
// has four (3 : 1 : 1 : 1), the price before the amount.
class DocumentLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // One height for every line: two lines of the name and the detail.
    static int lineHeight();

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// A form's line: the document line with a remove button at its end. A click
// on the button asks for the line's removal.
class RemovableLineDelegate : public DocumentLineDelegate {
    Q_OBJECT

public:
    using DocumentLineDelegate::DocumentLineDelegate;

    // Where a line's remove button is, in a row of `row` laid out in `direction`.
    static QRect removeArea(const QRect& row, Qt::LayoutDirection direction);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    void removeRequested(int row);
};

// The view of a document's lines inside a page that scrolls as a whole: as
// tall as its lines, without a scroll bar of its own, painting only the
// lines in sight. It paints a DocumentLinesModel with DocumentLineDelegate;
// a form whose lines show more (and can be removed) gives its own model and
// delegate, whose lines are all as tall as the first.
class DocumentLinesView : public QListView {
    Q_OBJECT

public:
    explicit DocumentLinesView(QAbstractItemModel* model, QWidget* parent = nullptr);

    // Paints the lines with `delegate` (the view owns it).
    void setLineDelegate(QAbstractItemDelegate* delegate);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};
