#pragma once

#include "core/data/status_table.h"
#include "core/theme/colors.h"

#include <QString>
#include <QWidget>

class QPainter;

// How a status is shown: its name in the reading language, the hue of its
// pill (and of its card's box) and its icon.
struct StatusLook {
    QString label;
    Hue hue = Hue::slate;
    QString icon{};

    bool operator==(const StatusLook&) const = default;
};

// The look of `status` from its kind's status table.
template <class Status> StatusLook statusLook(Status status) {
    const auto& row = statusRow(status);
    return {statusLabel(status), row.hue, QString(row.icon)};
}

// The look of a status its kind read from the stored text `stored` (a kind
// may read it in any letter case): its table row's, or, read as none, the
// text itself on slate, as for a status the application does not know.
template <class Status>
StatusLook statusLookOf(const std::optional<Status>& status, const QString& stored) {
    return status ? statusLook(*status) : StatusLook{stored, Hue::slate, {}};
}

// The look of a stored status text, compared exactly: its table row's, or the
// text itself on slate for a status the application does not know.
template <class Status> StatusLook statusLookOfWire(const QString& wire) {
    return statusLookOf(statusFromWire<Status>(wire), wire);
}

// The one drawing of a status pill, for widgets and delegates alike: the
// label on the hue's pale tint, fully rounded, small on cards and large on a
// record's page.
namespace status_pill {

enum class Size { small, large };

// A pill's ground and the ink of its label for `hue`, in the theme in force.
struct Colors {
    QColor ground;
    QColor ink;
};
Colors colorsOf(Hue hue);

QFont font(Size size);
QSize sizeFor(const StatusLook& look, Size size);
// Draws the pill at the start of `rect` in the painter's layout direction,
// vertically centred, in the theme in force.
void paint(QPainter& painter, const QRect& rect, const StatusLook& look, Size size);

} // namespace status_pill

// A status as a pill widget (the theme's pill component in the status's hue).
class StatusPill : public QWidget {
    Q_OBJECT

public:
    using Size = status_pill::Size;

    StatusPill(StatusLook look, Size size, QWidget* parent = nullptr);

    const StatusLook& look() const { return m_look; }
    void setLook(const StatusLook& look);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StatusLook m_look;
    Size m_size;
};
