/*
 * Builds a fixed set of labels once, then fills their texts from one method, refresh. The
 * constructor ends with it, and a change in either notifier, a new sync count or a language switch
 * runs it again. User and tenant are read from the notifiers each time; the sync count and its
 * unreadable flag come in from outside and are kept here.
 */
#include "features/dashboard/ui/interim_dashboard_screen.h"

#include "core/auth/auth_notifier.h"
#include "core/auth/current_user_profile_notifier.h"
#include "core/l10n/shell_screen_texts.h"
#include "core/l10n/storage_texts.h"
#include "features/dashboard/ui/dashboard_texts.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_card.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Plain text matters because a user line such as "Name <email>" could otherwise be taken for rich
// text and lose its bracketed part.
QLabel* plainLabel(QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    if (name)
        label->setObjectName(name);
    return label;
}
} // namespace

InterimDashboardScreen::InterimDashboardScreen(const CurrentUserProfileNotifier& profile,
                                               const AuthNotifier& auth, QWidget* parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_auth(auth) {
    setObjectName("page");
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    m_heading = plainLabel(this);
    look::setTextRole(m_heading, TextRole::title);
    layout->addWidget(m_heading);

    auto* body = new QWidget;
    auto* form = new QFormLayout(body);
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(24);
    form->setVerticalSpacing(12);
    m_userLabel = plainLabel(body);
    m_user = plainLabel(body, "dashboardUser");
    m_tenantLabel = plainLabel(body);
    m_tenant = plainLabel(body, "dashboardTenant");
    m_syncLabel = plainLabel(body);
    m_sync = plainLabel(body, "dashboardSync");
    for (QLabel* name : {m_userLabel, m_tenantLabel, m_syncLabel})
        look::setTone(name, look::Tone::muted);
    form->addRow(m_userLabel, m_user);
    form->addRow(m_tenantLabel, m_tenant);
    form->addRow(m_syncLabel, m_sync);
    layout->addWidget(new LCard(body, QString(), false, this));
    m_note = plainLabel(this);
    look::setText(m_note, TextRole::caption, look::Tone::muted);
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    layout->addStretch();

    // The notifiers are held by reference and read on every refresh, so they must outlive this
    // screen.
    connect(&m_profile, &CurrentUserProfileNotifier::changed, this,
            &InterimDashboardScreen::refresh);
    connect(&m_auth, &AuthNotifier::changed, this, &InterimDashboardScreen::refresh);
    refresh();
}

// The count may be anything when unreadable is true, since refresh then ignores it.
void InterimDashboardScreen::setPendingSyncCount(int count, bool unreadable) {
    m_pendingSyncCount = count;
    m_pendingSyncCountUnreadable = unreadable;
    refresh();
}

void InterimDashboardScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

void InterimDashboardScreen::refresh() {
    const ShellScreenTexts& shell = ShellScreenTexts::current();
    const DashboardTexts& texts = DashboardTexts::current();
    const CurrentUserProfile& profile = m_profile.state();
    m_heading->setText(shell.home);
    m_userLabel->setText(texts.signedInUser);
    // A name and an email give "name <email>", an email alone stands without brackets, and neither
    // leaves the line empty.
    QString user = profile.name;
    if (!profile.email.isEmpty())
        user += user.isEmpty() ? profile.email : QStringLiteral(" <%1>").arg(profile.email);
    m_user->setText(user);
    m_tenantLabel->setText(texts.tenant);
    m_tenant->setText(m_auth.state().tenantDomain.value_or(QString()));
    m_syncLabel->setText(texts.syncState);
    // Tested before the count, so an unreadable queue with a count of 0 is not shown as complete.
    if (m_pendingSyncCountUnreadable)
        m_sync->setText(StorageTexts::current().syncStateUnreadable);
    else
        m_sync->setText(m_pendingSyncCount > 0 ? shell.pendingSyncCount.arg(m_pendingSyncCount)
                                               : shell.syncComplete);
    m_note->setText(texts.comingSoon);
}
