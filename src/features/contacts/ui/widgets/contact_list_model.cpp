/*
 * Turns a filter change or a scroll to the end into a new watch on the repository, and each result
 * of that watch into model rows. restart and fetchMore set the limit and the flags before they
 * call watchRows, because takeResult reads m_replace to choose between a full reset and an edit of
 * single rows.
 */
#include "features/contacts/ui/widgets/contact_list_model.h"

#include "core/db/database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/log_categories.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/contact_list_filter.h"

ContactListModel::ContactListModel(ContactRepository& repository, ContactListFilter& filter,
                                   QObject* parent)
    : FollowingListModel(parent)
    , m_repository(repository)
    , m_filter(filter) {
    connect(&m_filter, &ContactListFilter::changed, this, &ContactListModel::restart);
    restart();
}

ContactListModel::~ContactListModel() = default;

void ContactListModel::restart() {
    m_limit = ContactRepository::pageSize;
    m_replace = true;
    m_growing = false;
    watchRows();
}

void ContactListModel::watchRows() {
    const QString search = m_filter.search();
    // Replacing the old watch ends its connections, so a late result for an earlier filter or
    // limit can't reach takeResult.
    m_watch = m_repository.watchAll(search.isEmpty() ? std::nullopt : std::optional(search),
                                    m_filter.kind(), m_limit);
    connect(m_watch.get(), &WatchBase::changed, this, &ContactListModel::takeResult);
    connect(m_watch.get(), &WatchBase::failed, this, [this](const QString& message) {
        qCWarning(lcDb) << "contact list query failed:" << message;
        // m_replace is left alone, so a new filter whose first read failed still gets a full reset
        // from the next result.
        m_growing = false;
        m_error = message;
        m_status = Status::failed;
        emit statusChanged();
    });
}

void ContactListModel::takeResult() {
    QList<Contact> fresh = m_watch->value().value_or(QList<Contact>());
    if (m_replace) {
        beginResetModel();
        m_rows = std::move(fresh);
        endResetModel();
    } else {
        followRows(fresh, [](const Contact& c) { return c.id; });
    }
    m_replace = false;
    m_growing = false;
    m_error.clear();
    m_status = Status::ready;
    emit statusChanged();
}

bool ContactListModel::canFetchMore(const QModelIndex& parent) const {
    // A full page hints at more rows: with a limit of 100, 100 rows allow another read and 99 mean
    // the end was reached.
    return !parent.isValid() && m_status == Status::ready && !m_growing && m_rows.size() >= m_limit;
}

void ContactListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    qCDebug(lcDb) << "contact list reads up to" << m_limit + ContactRepository::pageSize;
    m_limit += ContactRepository::pageSize;
    // Refuses the view's further calls until a result or a failure clears it.
    m_growing = true;
    watchRows();
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Contact& contact = m_rows.at(index.row());
    if (role == ContactRole)
        return QVariant::fromValue(contact);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return readingName(contact);
    return {};
}
