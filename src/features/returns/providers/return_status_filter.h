#pragma once

#include <QObject>
#include <QString>

#include <optional>

// A return list's status choice: "draft", "approved", "reversed" or none for
// every status. It outlives the list screen, so reopening the list shows the
// same choice; the sales and the purchase list each have their own.
class ReturnStatusFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<QString>& status() const { return m_status; }
    // A chip's tap: its status, also when already chosen (announced again);
    // none or an empty text is "View All".
    void setStatus(const std::optional<QString>& status);

signals:
    void changed();

private:
    std::optional<QString> m_status;
};
