#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The stock take list's status filter; it outlives the list screen, so
// reopening the list shows the same choice. None shows every status.
class StockTakeStatusFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<QString>& status() const { return m_status; }
    void setStatus(const std::optional<QString>& status);

signals:
    void changed();

private:
    std::optional<QString> m_status;
};
