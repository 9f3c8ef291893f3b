#pragma once

#include "core/utils/following_list_model.h"
#include "shared/widgets/status_pill.h"

#include <optional>

// One line of a master list (the catalogue, finance, users), as the delegate draws it.
struct MasterRow {
    QString id{};
    QString title{};
    QString subtitle{};
    // The subtitle told shorter, drawn where the whole one does not fit (none:
    // the whole one cut short).
    QString shortSubtitle{};
    // A small tinted tag after the title (a unit's short name).
    QString chip{};
    // None: the line has no icon and its title starts in the icon's place.
    QString icon{};
    // A short reference in a monospaced pill before the title (an account's code).
    QString code{};
    // A figure at the end (an amount, a balance), in its hue's ink, else the text's.
    QString figure{};
    std::optional<Hue> figureHue{};
    // A status pill at the end, in its hue (an account's type, active or not); none when blank.
    StatusLook status{};
    // A small faded icon at the end (a lock on a line nobody may change).
    QString mark{};
    // The indent level: 24 a level from the start.
    int depth = 0;
    // The children shown in a pill; none below 1.
    int badge = 0;
    // A line of a tree keeps the expander's width even without children.
    bool tree = false;
    bool expandable = false;
    bool expanded = false;
    bool editable = true;
    bool deletable = true;

    bool operator==(const MasterRow&) const = default;
};

// The lines of a master list (categories, brands, units, currencies, users…). Its owner feeds it
// each answer of a live query, and the lines follow it row by row (matched by
// id): a line that came is inserted, one that went is removed and one that
// changed is updated in place, so the view keeps its scroll and selection.
class MasterListModel : public FollowingListModel<MasterRow> {
    Q_OBJECT

public:
    enum Role { RowRole = Qt::UserRole + 1 };
    using Status = ListStatus;

    using FollowingListModel::FollowingListModel;

    QVariant data(const QModelIndex& index, int role) const override;

    void setRows(const QList<MasterRow>& rows);
    void setFailed(const QString& error);

    Status status() const { return m_status; }
    QString error() const { return m_error; }
    const MasterRow& rowAt(int row) const { return m_rows.at(row); }
    // The line with that id, -1 for none.
    int indexOf(const QString& id) const;

signals:
    void statusChanged();

private:
    Status m_status = Status::loading;
    QString m_error;
};

Q_DECLARE_METATYPE(MasterRow)
