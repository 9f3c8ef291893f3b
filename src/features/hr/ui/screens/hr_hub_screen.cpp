#include "features/hr/ui/screens/hr_hub_screen.h"

#include "features/hr/ui/hr_texts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/tap_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct HrHubEntry {
    QString title;
    QString subtitle;
    QString icon;
    Hue hue;
    QString route;
};

TapFrame* hrHubCard(const HrHubEntry& entry, QWidget* parent) {
    auto* card = new TapFrame(parent);
    card->setObjectName(QStringLiteral("hub-") + entry.route);
    card->setCursor(Qt::PointingHandCursor);
    card->setAccessibleName(entry.title);
    look::setComponent(card, look::Component::card);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* icon = new QLabel(card);
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(56, 56);
    look::setComponent(icon, look::Component::note);
    look::setHue(icon, entry.hue);
    look::setIconPixmap(icon, entry.icon, entry.hue, 28);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(dataLabel(entry.title, card, TextRole::subheading));
    QLabel* subtitle = dataLabel(entry.subtitle, card, TextRole::caption, look::Tone::muted);
    subtitle->setWordWrap(true);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(card);
    look::setIconPixmap(chevron, QStringLiteral("chevron"), look::Tone::muted, 18);
    row->addWidget(chevron);
    return card;
}

} // namespace

HrHubScreen::HrHubScreen(Router& router, QWidget* parent)
    : QWidget(parent)
    , m_router(router) {
    setObjectName(QStringLiteral("hrHubScreen"));
    const HrTexts& texts = HrTexts::current();
    auto* layout = new QVBoxLayout(this);
    addScreenTitle(layout, this, texts.hrTitle);
    const QList<HrHubEntry> hub{
        {texts.employeeSalaries, texts.salaryConfiguration, QStringLiteral("wallet"), Hue::blue,
         QStringLiteral("hr-salaries")},
        {texts.attendance, texts.attendanceRecording, QStringLiteral("calendar"), Hue::green,
         QStringLiteral("hr-attendance")},
        {texts.payroll, texts.payrollGeneration, QStringLiteral("payments"), Hue::amber,
         QStringLiteral("hr-payroll")},
    };
    addScrollColumn(layout, this, {}, [&](QVBoxLayout* list) {
        list->setContentsMargins(0, 8, 0, 8);
        list->setSpacing(12);
        for (const HrHubEntry& entry : hub) {
            TapFrame* card = hrHubCard(entry, list->parentWidget());
            connect(card, &TapFrame::tapped, this,
                    [this, route = entry.route] { m_router.pushNamed(route); });
            m_entries.append(card);
            list->addWidget(card);
        }
    });
}
