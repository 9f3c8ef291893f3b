#pragma once

#include <QDate>
#include <QStyledItemDelegate>
#include <QTableView>

class ProductGridModel;

// The cells of the product grids: a text editor that takes what the column
// accepts (any text, a decimal, or a whole number), a drop-down of the
// reference choices with "—" for none, and a date editor for the expiry
// date between `firstDate` and ten years from today. It paints the modified
// mark and the quantity's change, a row left out by the last save, and the
// small buttons at a cell's end: scan (code), add (choices) and clear (a date).
class ProductGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Options {
        // The code cell offers a scan, the choice cells a quick creation.
        bool cellButtons = false;
        // The earliest expiry date offered.
        QDate firstDate;
        // The quantity cell takes a decimal rather than a whole number.
        bool decimalQuantity = false;
    };

    ProductGridDelegate(Options options, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where a cell's end button sits, by the reading direction.
    static QRect endButtonRect(const QRect& cell, Qt::LayoutDirection direction);

signals:
    void scanRequested(int row);
    void createRequested(int row, const QString& key);

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    bool hasEndButton(const QModelIndex& index) const;

    Options m_options;
};

// A table edited like a spreadsheet: typing starts an edit, Tab and Enter move
// on to the next cell, Delete clears the current one. The trailing column's
// click is announced (the remove button of a row).
class ProductGridView : public QTableView {
    Q_OBJECT
public:
    explicit ProductGridView(QWidget* parent = nullptr);

    // Sets the model, fixes the columns' widths and returns it.
    void setGridModel(ProductGridModel* model);
    ProductGridModel* gridModel() const { return m_model; }

signals:
    void trailingClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyWidths();

    ProductGridModel* m_model = nullptr;
};
