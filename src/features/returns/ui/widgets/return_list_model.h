#pragma once

#include "core/utils/following_list_model.h"
#include "features/returns/data/return_repository.h"

#include <QHash>

#include <memory>

class ContactRepository;
template <class T> class Watch;

// What a return card shows, from either kind of return.
using ReturnListRow = ListedReturn;

// The returns of one kind under the filter's status, newest return date
// first, following the database: a return created, approved, reversed,
// pulled or refused by the server shows at once, and a new status choice
// reads them again. The party's name of each card is read once per contact;
// a contact that is gone shows no name.
class ReturnListModel : public FollowingListModel<ReturnListRow> {
    Q_OBJECT

public:
    ReturnListModel(ReturnRepository& repository, ContactRepository& contacts, ReturnKind kind,
                    ReturnFilter& filter, QObject* parent = nullptr);
    ~ReturnListModel() override;

    QVariant data(const QModelIndex& index, int role) const override;

    ListStatus status() const { return m_status; }
    QString error() const { return m_error; }
    const ReturnListRow& rowAt(int row) const { return m_rows.at(row); }
    // The party's name of the row, empty when it has none (yet).
    QString partyName(int row) const;
    // Reads the list again from the start (pull to refresh, Retry).
    void restart();

signals:
    void statusChanged();

private:
    void takeResult(const QList<ReturnListRow>& fresh);
    void readNames();

    ReturnRepository& m_repository;
    ContactRepository& m_contacts;
    ReturnKind m_kind;
    ReturnFilter& m_filter;
    std::unique_ptr<QObject> m_watch;
    bool m_replace = true;
    ListStatus m_status = ListStatus::loading;
    QString m_error;
    // Names by contact id; an empty text for a contact that is gone.
    QHash<QString, QString> m_names;
    QSet<QString> m_asked;
};
