#pragma once

#include "core/theme/typography.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class DocumentLinesModel;
class DocumentLinesView;
class LoadStateStack;
class QGridLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

// The frame a document's page is built in: its title, a scrolling column for
// the record and the loading, empty and error states around it. Pages of
// every area (vouchers, purchase orders and invoices, payroll runs, orders,
// returns) build on it; their action runner is an ActionRunner given the
// area's failure texts.
struct DocumentPage {
    QLabel* title = nullptr;
    QVBoxLayout* layout = nullptr;  // the page's own: title, states, then what follows
    QVBoxLayout* content = nullptr; // the scrolling column the record fills
    LoadStateStack* states = nullptr;
};

// `emptyText` is shown, under `emptyIcon`, when the record is not found;
// `reload` runs from the error state's retry.
DocumentPage buildDocumentPage(QWidget* page, const QString& title, const QString& emptyText,
                               const std::function<void()>& reload,
                               const QString& emptyIcon = QStringLiteral("receipt"));

// A text inside a hued note or box: its role's size, coloured by the note.
QLabel* noteLabel(const QString& text, QWidget* parent, TextRole role);

// The grid a record's facts stand in, as two equal columns without margins:
// the layout of `body`, or (body null) one to place inside another layout.
QGridLayout* factGrid(QWidget* body, int rowSpacing = 8);

// One row of a record's facts: a muted caption (named factCaption) after its
// icon (none when empty), the value at the row's end, named for tests.
void addFactRow(QGridLayout* grid, const QString& label, const QString& value, const QString& icon,
                const QString& name, QWidget* parent, bool emphasised = false);
// The same row around a value the page made (a pill, a link).
void addFactRow(QGridLayout* grid, const QString& label, QWidget* value, const QString& icon,
                QWidget* parent);

// A figure of a lines block's totals row, named for tests.
struct LinesTotal {
    QString text;
    QString name;
};

// A document's lines on its page: a row of column heads (none when there are
// no heads) over the view of the lines, which spans every column. The first
// column, the line itself, takes three parts of the width and stands at the
// reading start; the second is centred, the others stand at the end, each a
// part wide, as DocumentLineDelegate paints the lines under them. The block
// only builds: its widget lives on with the card or layout it is put in.
class DocumentLinesBlock {
public:
    DocumentLinesBlock(DocumentLinesModel* lines, const QStringList& heads, const QString& viewName,
                       TextRole headRole = TextRole::caption, QWidget* parent = nullptr);

    QWidget* widget() const { return m_body; }
    DocumentLinesView* view() const { return m_view; }

    // Closes the lines with a heavy rule and a row of totals: `caption`
    // across the columns the figures leave, then the figures in the last
    // columns, in the label role. Returns the figures' labels, to be coloured.
    QList<QLabel*> addTotals(const QString& caption, const QList<LinesTotal>& figures);

private:
    QWidget* m_body = nullptr;
    QGridLayout* m_grid = nullptr;
    DocumentLinesView* m_view = nullptr;
    int m_columns = 1;
};
