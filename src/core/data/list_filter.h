#pragma once

#include <QObject>
#include <QString>

#include <optional>

// A list's search text and status choice. A feature owns one per list, so it
// outlives the list screen and reopening the list filters as before. Every
// change that differs is announced once.
class ListFilterBase : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QString& search() const { return m_search; }
    // The search, or none when blank (what a repository's list read takes).
    std::optional<QString> searchOrNone() const;
    void setSearch(const QString& search);

signals:
    void changed();

protected:
    const std::optional<int>& statusValue() const { return m_status; }
    void setStatusValue(std::optional<int> status);

private:
    QString m_search;
    std::optional<int> m_status;
};

// The filter of a list of one kind of document: one status of its `enum
// class`, or none for every status.
template <class Status> class StatusSearchFilter : public ListFilterBase {
public:
    using ListFilterBase::ListFilterBase;

    std::optional<Status> status() const {
        const std::optional<int>& value = statusValue();
        return value ? std::optional(static_cast<Status>(*value)) : std::nullopt;
    }
    void setStatus(std::optional<Status> status) {
        setStatusValue(status ? std::optional(static_cast<int>(*status)) : std::nullopt);
    }
};
