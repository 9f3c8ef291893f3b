#pragma once

#include "core/db/database.h"
#include "core/utils/following_list_model.h"
#include "core/utils/log_categories.h"

#include <functional>
#include <memory>

// A list of the HR screens over a live query: every committed write to the
// tables it reads reads it again and applies the difference row by row
// (FollowingListModel); restart() runs a new query and replaces the rows.
// The delegates read a row through rowAt().
template <class T> class HrListModel : public FollowingListModel<T> {
public:
    using Start = std::function<std::unique_ptr<Watch<QList<T>>>()>;
    using KeyOf = std::function<QString(const T&)>;

    HrListModel(Start start, KeyOf keyOf, QObject* parent = nullptr)
        : FollowingListModel<T>(parent)
        , m_start(std::move(start))
        , m_keyOf(std::move(keyOf)) {
        restart();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= this->m_rows.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return m_keyOf(this->m_rows.at(index.row()));
        return {};
    }

    const T& rowAt(int row) const { return this->m_rows.at(row); }
    const QList<T>& rows() const { return this->m_rows; }
    ListStatus status() const { return m_status; }
    QString error() const { return m_error; }
    // Called after every answer or failure.
    void setOnStatus(std::function<void()> onStatus) { m_onStatus = std::move(onStatus); }

    void restart() {
        m_replace = true;
        m_watch = m_start();
        QObject::connect(m_watch.get(), &WatchBase::changed, this, [this] { take(); });
        QObject::connect(m_watch.get(), &WatchBase::failed, this, [this](const QString& message) {
            qCWarning(lcDb) << "HR list query failed:" << message;
            m_error = message;
            m_status = ListStatus::failed;
            if (m_onStatus)
                m_onStatus();
        });
    }

private:
    void take() {
        QList<T> fresh = m_watch->value().value_or(QList<T>());
        if (m_replace) {
            this->beginResetModel();
            this->m_rows = std::move(fresh);
            this->endResetModel();
        } else {
            this->followRows(fresh, m_keyOf);
        }
        m_replace = false;
        m_error.clear();
        m_status = ListStatus::ready;
        if (m_onStatus)
            m_onStatus();
    }

    Start m_start;
    KeyOf m_keyOf;
    std::unique_ptr<Watch<QList<T>>> m_watch;
    bool m_replace = true;
    ListStatus m_status = ListStatus::loading;
    QString m_error;
    std::function<void()> m_onStatus;
};
