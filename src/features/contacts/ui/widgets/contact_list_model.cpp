#include "features/contacts/ui/widgets/contact_list_model.h"

#include "core/db/database.h"
#include "core/utils/log_categories.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/providers/contact_list_filter.h"

ContactListModel::ContactListModel(ContactRepository& repository, ContactListFilter& filter,
                                   QObject* parent)
    : QAbstractListModel(parent)
    , m_repository(repository)
    , m_filter(filter) {
    connect(&m_filter, &ContactListFilter::changed, this, &ContactListModel::restart);
    restart();
}

ContactListModel::~ContactListModel() = default;

void ContactListModel::restart() {
    const QString search = m_filter.search();
    m_watch = m_repository.watchAll(search.isEmpty() ? std::nullopt : std::optional(search),
                                    m_filter.kind());
    connect(m_watch.get(), &WatchBase::changed, this, &ContactListModel::takeResult);
    connect(m_watch.get(), &WatchBase::failed, this, [this](const QString& message) {
        qCWarning(lcDb) << "contact list query failed:" << message;
        m_error = message;
        m_status = Status::failed;
        emit statusChanged();
    });
}

void ContactListModel::takeResult() {
    beginResetModel();
    m_contacts = m_watch->value().value_or(QList<Contact>());
    endResetModel();
    m_error.clear();
    m_status = Status::ready;
    emit statusChanged();
}

int ContactListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_contacts.size());
}

QVariant ContactListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_contacts.size())
        return {};
    const Contact& contact = m_contacts.at(index.row());
    if (role == ContactRole)
        return QVariant::fromValue(contact);
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return contact.name;
    return {};
}
