#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class LBottomSheet;
class LSearchBar;
class QLabel;
class QListWidget;

// One row of a picker: a title, a line below it and, at its end, a figure
// (in red when `warn`).
struct PickerRow {
    QString title;
    QString subtitle{};
    QString trailing{};
    bool warn = false;
};

// The content of a return screen's picker sheet (customers, suppliers,
// orders, products): a title, a search field when asked for, the rows, or
// the empty text when there are none. A tap reports the row's position and
// closes the sheet; the owner fills the rows, from the search it hears.
class ReturnPickerSheet : public QWidget {
    Q_OBJECT

public:
    // Opens over `host`'s window at `share` of its height.
    static ReturnPickerSheet* open(QWidget* host, const QString& objectName, const QString& title,
                                   const QString& emptyText, bool searchable, double share);

    void setRows(const QList<PickerRow>& rows);
    void appendRows(const QList<PickerRow>& rows);
    int rowCount() const;
    LSearchBar* searchField() const { return m_search; }
    QListWidget* list() const { return m_list; }
    QLabel* emptyLabel() const { return m_empty; }
    // Chooses the row at `row`, as a tap does.
    void pick(int row);
    void close();

signals:
    void searched(const QString& text);
    void picked(int row);
    // The list was scrolled near its end: a paged owner reads more.
    void nearEnd();
    void closed();

private:
    ReturnPickerSheet(LBottomSheet* sheet, const QString& title, const QString& emptyText,
                      bool searchable);
    void renderEmpty();

    LBottomSheet* m_sheet;
    LSearchBar* m_search = nullptr;
    QListWidget* m_list;
    QLabel* m_empty;
    bool m_picked = false;
};
