/*
 * Shows the modules the current profile may open as a grid of tiles, with a sign-out button fixed
 * below the scrolling part. The constructor builds the lasting widgets once and leaves the texts
 * and tiles to rebuild. That method runs again when the profile or the language changes, or when a
 * resize calls for another number of columns. A tap on a tile goes to its route through the
 * router, while signing out first asks for confirmation.
 */
#include "features/more/ui/more_screen.h"

#include "core/auth/current_user_profile_notifier.h"
#include "core/l10n/shell_screen_texts.h"
#include "features/more/ui/more_texts.h"
#include "shared/layouts/module_menus.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/theme/shell_colors.h"
#include "shared/widgets/app_icon.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/tap_frame.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One module tile: icon and label, a tap anywhere opens the module.
class ModuleCard : public TapFrame {
public:
    ModuleCard(const QString& icon, const QString& label, std::function<void()> onTap,
               QWidget* parent)
        : TapFrame(parent) {
        setObjectName("card");
        look::setComponent(this, look::Component::card);
        connect(this, &TapFrame::tapped, this, std::move(onTap));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->setSpacing(8);
        layout->addStretch();
        auto* iconLabel = new QLabel(this);
        look::setIconPixmap(iconLabel, icon, look::Tone::primary, 32);
        iconLabel->setAlignment(Qt::AlignCenter);
        layout->addWidget(iconLabel);
        auto* text = new QLabel(label, this);
        // Without this QLabel guesses the format, and a label that looks like markup would be
        // rendered as rich text.
        text->setTextFormat(Qt::PlainText);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        look::setTextRole(text, TextRole::caption);
        layout->addWidget(text);
        layout->addStretch();
        setAccessibleName(label);
    }
};

} // namespace

MoreScreen::MoreScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services)) {
    setObjectName("page");
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new QLabel(this);
    look::setTextRole(m_title, TextRole::title);
    m_title->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(m_title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_grid = new QWidget(scroll);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(padding, padding, padding, padding);
    m_gridLayout->setSpacing(gap);
    scroll->setWidget(m_grid);
    layout->addWidget(scroll, 1);
    m_logout = new LButton(QString(), LButtonVariant::outlined, this);
    m_logout->setObjectName("moreLogout");
    m_logout->setIconName("logout");
    m_logout->setFullWidth(true);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(padding, 0, padding, padding);
    bottom->addWidget(m_logout);
    layout->addLayout(bottom);
    connect(m_logout, &QPushButton::clicked, this, &MoreScreen::confirmSignOut);
    // The entries depend on the profile's state, so a change of it can add or remove tiles.
    connect(&m_services.profile, &CurrentUserProfileNotifier::changed, this, &MoreScreen::rebuild);
    rebuild();
}

// A width of 360 leaves 328 inside the padding: 340 / 172 is 1.98, so 2 columns. A width of 380
// gives 360 / 172 = 2.09, so 3. The lower bound of 1 covers widths smaller than the padding and
// keeps rebuild from dividing by zero.
int MoreScreen::columnsFor(int width) {
    const int inner = width - 2 * padding;
    // n tiles of at most 160 with n - 1 gaps: n >= (inner + gap) / (160 + gap).
    return std::max(1, int(std::ceil(double(inner + gap) / (maxTileWidth + gap))));
}

// Sets the texts again and replaces all tiles, so no pointer to a tile may be kept across a call.
void MoreScreen::rebuild() {
    const ShellScreenTexts& texts = ShellScreenTexts::current();
    m_title->setText(MoreTexts::current().allModules);
    m_logout->setLabel(texts.logout);
    m_logout->setAccent(LButtonAccent::error);
    // takeAt hands over the layout item, and deleting an item leaves its widget alive, so both are
    // deleted. On an empty grid it returns null and the loop ends at once.
    while (QLayoutItem* item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_columns = columnsFor(width());
    const auto entries =
        visibleEntries(moreModules(), m_services.profile.state(), m_services.router);
    // At a width of 360 with 2 columns this is (360 - 32 - 12) / 2 = 158, used below as the tile's
    // height. The minimum of 1 keeps it positive in a very narrow window.
    const int tileWidth = std::max(1, (width() - 2 * padding - (m_columns - 1) * gap) / m_columns);
    for (int index = 0; index < entries.size(); ++index) {
        // Copied for the lambda, since entries is gone by the time a tile is tapped.
        const QString route = entries[index].route;
        auto* card = new ModuleCard(
            entries[index].icon, entries[index].labelIn(texts),
            [this, route] { m_services.router.go(route); }, m_grid);
        card->setObjectName(QStringLiteral("moduleTile:") + route);
        card->setFixedHeight(std::min(tileWidth, maxTileWidth));
        // Fills row by row: with 3 columns, index 4 lands in row 1, column 1.
        m_gridLayout->addWidget(card, index / m_columns, index % m_columns);
    }
    for (int column = 0; column < m_columns; ++column)
        m_gridLayout->setColumnStretch(column, 1);
    m_gridLayout->setRowStretch(m_gridLayout->rowCount(), 1);
}

void MoreScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Compared first so that a drag of the window edge doesn't recreate the tiles at each step.
    if (columnsFor(width()) != m_columns)
        rebuild();
}

void MoreScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

// `self` turns null if the screen is destroyed while the dialog is open. It is tested after show
// returns and before m_services is read, so the order of the two conditions matters.
void MoreScreen::confirmSignOut() {
    const ShellScreenTexts& texts = ShellScreenTexts::current();
    // The dialog runs its own event loop, in which the screen may close.
    QPointer<MoreScreen> self(this);
    if (LConfirmDialog::show(this, texts.logoutConfirm, texts.logout, texts.logout, true) && self)
        m_services.signOutToLogin();
}
