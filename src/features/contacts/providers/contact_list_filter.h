#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The contact list's search text and kind filter; they outlive the list
// screen, so reopening it shows the same search and chip.
class ContactListFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QString& search() const { return m_search; }
    // "customer", "supplier", "employee" or none.
    const std::optional<QString>& kind() const { return m_kind; }

    void setSearch(const QString& search);
    void setKind(const std::optional<QString>& kind);
    // A chip's tap: its kind, or none when that kind was already selected.
    void toggleKind(const QString& kind);

signals:
    void changed();

private:
    QString m_search;
    std::optional<QString> m_kind;
};
