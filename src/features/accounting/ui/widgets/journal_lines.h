#pragma once

#include "core/db/tables/cost_centers_table.h"
#include "shared/widgets/document_lines.h"

#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class AccountRepository;
class AccountSearchField;
class JournalEntryDraft;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The lines of the journal entry being written, as its form shows them:
// each line's account (its name as DisplayRole), its debit and credit, its
// description and cost centre, whether it may be removed (while more than
// two remain) and whether its account is locked. It follows the draft's
// lines; what is set through setData goes to the draft's line.
class JournalLinesModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        AccountIdRole = Qt::UserRole + 1,
        AccountCodeRole,
        // A double; setting an amount above 0 on one side empties the other,
        // 0 keeps the other side.
        DebitRole,
        CreditRole,
        DescriptionRole,
        CostCenterRole,
        RemovableRole,
        LockedRole,
        // Set only: the account chosen, as {id, name, code}.
        AccountRole
    };

    explicit JournalLinesModel(JournalEntryDraft& draft, QObject* parent = nullptr);

    JournalEntryDraft& draft() const { return m_draft; }
    const QList<CostCenter>& costCenters() const { return m_costCenters; }
    // The active cost centres a line may take (none: the lines show no field).
    void setCostCenters(QList<CostCenter> centres);
    // Whether a line holding an account keeps it until the lock is lifted.
    void setAccountsLocked(bool locked);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

private:
    void followDraft();
    void changedEveryLine();

    JournalEntryDraft& m_draft;
    int m_rows = 0;
    bool m_locked = false;
    QList<CostCenter> m_costCenters;
};

// One line of the journal form being edited in place: its number, the
// account, the debit and the credit, a description and the cost centre (when
// there are any), and the remove button while the line may go. Every edit
// is set on the line's index of a JournalLinesModel.
class JournalLineEditor : public QWidget {
    Q_OBJECT

public:
    JournalLineEditor(JournalLinesModel& lines, AccountRepository& accounts,
                      QWidget* parent = nullptr);

    AccountSearchField* accountField() const { return m_account; }
    // The fields in the order Tab walks them: the account, the debit, the
    // credit, the description, the cost centre, then the remove button.
    QList<QWidget*> fields() const;
    // Shows the line at `index`: a field whose text already reads as the
    // line's value keeps its text, so typing is never rewritten.
    void showLine(const QModelIndex& index);

signals:
    // A tap on (or a key in) the locked account field.
    void lockedTapped();
    // Enter or Return in one of the line's fields.
    void enterPressed(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build(AccountRepository& accounts);
    // The line's number and its remove button.
    QHBoxLayout* buildHead(QWidget* body);
    void set(const QVariant& value, int role);
    void showAmounts(const QModelIndex& index);
    void showCostCenters(const QModelIndex& index);

    JournalLinesModel& m_lines;
    QPersistentModelIndex m_index;
    // The digits the amount fields take; none until the first line is shown.
    int m_places = -1;
    bool m_locked = false;
    QLabel* m_number = nullptr;
    QPushButton* m_remove = nullptr;
    AccountSearchField* m_account = nullptr;
    QLineEdit* m_debit = nullptr;
    QLineEdit* m_credit = nullptr;
    QLineEdit* m_description = nullptr;
    QComboBox* m_costCenter = nullptr;
};

// Gives each line of a JournalLinesModel a JournalLineEditor in place, as
// tall as the view asks; it paints nothing of its own.
class JournalLineDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    JournalLineDelegate(JournalLinesModel& lines, AccountRepository& accounts,
                        QObject* parent = nullptr);

    // The space between two lines.
    static constexpr int gap = 10;

    int lineHeight() const { return m_lineHeight; }
    void setLineHeight(int height) { m_lineHeight = height; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

signals:
    void lockedTapped();
    void enterPressed(int row);

protected:
    // The editor takes its own keys: Tab walks its fields, Escape and Enter
    // never close it.
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    JournalLinesModel& m_lines;
    AccountRepository& m_accounts;
    int m_lineHeight = 0;
};

// The journal form's lines, each edited in place, inside a page that
// scrolls as a whole. Enter in a line's field goes on to the next line's
// account, adding a line after the last.
class JournalLinesView : public DocumentLinesView {
    Q_OBJECT

public:
    JournalLinesView(JournalLinesModel* model, AccountRepository& accounts,
                     QWidget* parent = nullptr);

    // The editor of line `row`, or none outside the lines.
    JournalLineEditor* lineEditor(int row) const;

    // As tall as the lines, without the gap under the last.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A tap on a locked account.
    void lockedTapped();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Opens the editor of every line without one and makes the lines as
    // tall as the tallest editor.
    void openEditors();
    void advance(int row);

    JournalLinesModel* m_lines;
    JournalLineDelegate* m_delegate;
};
