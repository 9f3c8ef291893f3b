/*
 * Keeps the list of returns in step with a database watch. restart() opens a watch for the
 * filter's status, each result goes through takeResult(), and readNames() then looks up contacts
 * not asked for yet, whose names arrive later as dataChanged on their rows.
 */
#include "features/returns/ui/widgets/return_list_model.h"

#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/log_categories.h"
#include "features/contacts/data/contact_repository.h"

ReturnListModel::ReturnListModel(ReturnRepository& repository, ContactRepository& contacts,
                                 ReturnKind kind, ReturnFilter& filter, QObject* parent)
    : FollowingListModel(parent)
    , m_repository(repository)
    , m_contacts(contacts)
    , m_kind(kind)
    , m_filter(filter) {
    connect(&m_filter, &ListFilterBase::changed, this, &ReturnListModel::restart);
    restart();
}

ReturnListModel::~ReturnListModel() = default;

// The old rows and status stay up until the new watch answers; m_replace makes that first answer a
// full reset, as it may be a different list.
void ReturnListModel::restart() {
    m_replace = true;
    const auto watchFailed = [this](const QString& message) {
        qCWarning(lcDb) << "return list query failed:" << message;
        m_error = message;
        m_status = ListStatus::failed;
        emit statusChanged();
    };
    auto watch = m_repository.watchList(m_kind, m_filter.status());
    auto* raw = watch.get();
    connect(raw, &WatchBase::changed, this,
            [this, raw] { takeResult(raw->value().value_or(QList<ReturnListRow>())); });
    connect(raw, &WatchBase::failed, this, watchFailed);
    // The previous watch is destroyed here, and its connections go with it.
    m_watch = std::move(watch);
}

void ReturnListModel::takeResult(const QList<ReturnListRow>& fresh) {
    if (m_replace) {
        beginResetModel();
        m_rows = fresh;
        endResetModel();
    } else {
        // Later results of the same watch are matched to the present rows by id.
        followRows(fresh, [](const ReturnListRow& r) { return r.id; });
    }
    m_replace = false;
    m_error.clear();
    m_status = ListStatus::ready;
    readNames();
    emit statusChanged();
}

void ReturnListModel::readNames() {
    for (const ReturnListRow& row : std::as_const(m_rows)) {
        if (!row.contactId || m_asked.contains(*row.contactId))
            continue;
        const QString id = *row.contactId;
        // Marked before the answer comes, so three returns of one contact cause one lookup.
        m_asked.insert(id);
        bindTask(
            this, m_contacts.getById(id),
            [this, id](const std::optional<Contact>& contact) {
                m_names.insert(id, contact ? readingName(*contact) : QString());
                // Rows may have moved or gone since the question was asked, so they are found by
                // contact id and not by a remembered position.
                for (int i = 0; i < m_rows.size(); ++i)
                    if (m_rows[i].contactId == id)
                        emit dataChanged(index(i), index(i));
            },
            // A failed lookup only leaves the name out; the next read asks again.
            [this, id](const QString&) { m_asked.remove(id); });
    }
}

// Empty in three cases: no contact, a lookup still open or failed, or a contact that is gone.
QString ReturnListModel::partyName(int row) const {
    const ReturnListRow& r = m_rows.at(row);
    return r.contactId ? m_names.value(*r.contactId) : QString();
}

QVariant ReturnListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_rows.at(index.row()).number;
    return {};
}
