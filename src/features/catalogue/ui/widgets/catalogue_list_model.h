#pragma once

#include <QAbstractListModel>

// One line of a catalogue list, as the delegate draws it.
struct CatalogueRow {
    QString id{};
    QString title{};
    QString subtitle{};
    // A small tinted tag after the title (a unit's short name).
    QString chip{};
    QString icon{};
    int depth = 0;
    // The children shown in a pill; none below 1.
    int badge = 0;
    // A line of a tree keeps the expander's width even without children.
    bool tree = false;
    bool expandable = false;
    bool expanded = false;
    bool editable = true;
    bool deletable = true;

    bool operator==(const CatalogueRow&) const = default;
};

// The lines of a category, brand, unit or conversion list. Its owner feeds it
// each answer of a live query: lines whose ids stay in place are updated
// where they differ, so the view keeps its scroll and selection.
class CatalogueListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { RowRole = Qt::UserRole + 1 };
    enum class Status { loading, ready, failed };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setRows(QList<CatalogueRow> rows);
    void setFailed(const QString& error);

    Status status() const { return m_status; }
    QString error() const { return m_error; }
    const CatalogueRow& rowAt(int row) const { return m_rows.at(row); }
    // The line with that id, -1 for none.
    int indexOf(const QString& id) const;

signals:
    void statusChanged();

private:
    QList<CatalogueRow> m_rows;
    Status m_status = Status::loading;
    QString m_error;
};

Q_DECLARE_METATYPE(CatalogueRow)
