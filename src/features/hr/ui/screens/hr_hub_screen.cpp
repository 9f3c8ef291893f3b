/*
 * Lists the HR areas as cards and opens the matching route when one is tapped. The constructor
 * builds everything: a local table of entries supplies each card's texts, icon, colour and route,
 * and the cards are kept in m_entries in table order. Adding an area takes a new row whose route
 * is registered with the router.
 */
#include "features/hr/ui/screens/hr_hub_screen.h"

#include "features/hr/data/hr_texts.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/hub_card.h"
#include "shared/widgets/scroll_column.h"
#include "shared/widgets/tap_frame.h"

#include <QVBoxLayout>

namespace {

struct HrHubEntry {
    QString title;
    QString subtitle;
    QString icon;
    Hue hue;
    QString route;
};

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
    // This callback uses the local table by reference, so it has to run before the constructor
    // ends.
    addScrollColumn(layout, this, {}, [&](QVBoxLayout* list) {
        list->setContentsMargins(0, 8, 0, 8);
        list->setSpacing(12);
        for (const HrHubEntry& entry : hub) {
            TapFrame* card =
                hubCard({entry.route, entry.title, entry.subtitle, entry.icon, entry.hue, 56, 28},
                        list->parentWidget());
            // The route is copied into the handler because the table and its entries are gone by
            // the time a card is tapped.
            connect(card, &TapFrame::tapped, this,
                    [this, route = entry.route] { m_router.pushNamed(route); });
            m_entries.append(card);
            list->addWidget(card);
        }
    });
}
