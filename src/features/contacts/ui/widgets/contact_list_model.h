#pragma once

#include "core/db/tables/contacts_table.h"

#include "core/utils/following_list_model.h"

#include <memory>

class ContactRepository;
class ContactListFilter;
template <class T> class Watch;

// The contacts the filter selects, read in pages that stay live: the watch
// keeps the first rows up to a limit that fetchMore grows by a page, and every
// write to the table reads them again. A re-read edits only the rows that
// differ (a deleted contact is one removed row); a new filter replaces them
// all. The row's Contact is under ContactRole.
class ContactListModel : public FollowingListModel<Contact> {
    Q_OBJECT

public:
    enum Role { ContactRole = Qt::UserRole + 1 };
    using Status = ListStatus;

    ContactListModel(ContactRepository& repository, ContactListFilter& filter,
                     QObject* parent = nullptr);
    ~ContactListModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    Status status() const { return m_status; }
    QString error() const { return m_error; }
    const Contact& contactAt(int row) const { return m_rows.at(row); }

signals:
    void statusChanged();

private:
    void restart();
    void watchRows();
    void takeResult();

    ContactRepository& m_repository;
    ContactListFilter& m_filter;
    std::unique_ptr<Watch<QList<Contact>>> m_watch;
    qint64 m_limit = 0;
    // The next result belongs to a new filter and replaces the rows.
    bool m_replace = true;
    // A larger page has been asked for and not read yet.
    bool m_growing = false;
    Status m_status = Status::loading;
    QString m_error;
};

Q_DECLARE_METATYPE(Contact)
