#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The purchase order list's search text and status filter; they outlive the
// list screen, so reopening it filters as before.
class PoListFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QString& search() const { return m_search; }
    // One exact status, or none for every status.
    const std::optional<QString>& status() const { return m_status; }

    void setSearch(const QString& search);
    void setStatus(const std::optional<QString>& status);

signals:
    void changed();

private:
    QString m_search;
    std::optional<QString> m_status;
};
