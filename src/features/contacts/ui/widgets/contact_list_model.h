#pragma once

#include "core/db/tables/contacts_table.h"

#include <QAbstractListModel>

#include <memory>

class ContactRepository;
class ContactListFilter;
template <class T> class Watch;

// The contacts the filter selects, following the table: every write to it
// runs the query again. The row's Contact is under ContactRole.
class ContactListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { ContactRole = Qt::UserRole + 1 };
    enum class Status { loading, ready, failed };

    ContactListModel(ContactRepository& repository, ContactListFilter& filter,
                     QObject* parent = nullptr);
    ~ContactListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    Status status() const { return m_status; }
    QString error() const { return m_error; }
    const Contact& contactAt(int row) const { return m_contacts.at(row); }

signals:
    void statusChanged();

private:
    void restart();
    void takeResult();

    ContactRepository& m_repository;
    ContactListFilter& m_filter;
    std::unique_ptr<Watch<QList<Contact>>> m_watch;
    QList<Contact> m_contacts;
    Status m_status = Status::loading;
    QString m_error;
};

Q_DECLARE_METATYPE(Contact)
