/*
 * Shows one account as a scrolling column of cards, rebuilt from nothing after a read that finds
 * it. The constructor lays out the title, the hidden edit button, the empty column and the state
 * stack, then calls load(). That asks the repository for m_id and passes a found account to
 * present(), which fills the column through the card builders; a missing account or a failed read
 * goes to the state stack instead. The counter m_load ties an answer to its read, so an overtaken
 * answer changes nothing. Other pages are opened through the router, and coming back from one
 * starts a new read.
 */
#include "features/accounting/ui/screens/account_detail_screen.h"

#include "core/l10n/reading_name.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/accounting/data/account_repository.h"
#include "features/accounting/data/account_type.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/providers/account_chart.h"
#include "features/accounting/ui/account_labels.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An icon and a text in one hue or tone.
QWidget* indicator(const QString& icon, const QString& text, std::optional<Hue> hue,
                   look::Tone tone, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* mark = new QLabel(row);
    auto* label = new QLabel(text, row);
    // QLabel guesses by default whether its text is rich text; plain text keeps characters such as
    // < or & in a label as they are written.
    label->setTextFormat(Qt::PlainText);
    look::setTextRole(label, TextRole::body);
    // A hue, when given, wins and the tone is ignored: the role line in badgesCard() passes amber
    // with Tone::normal and comes out amber. The lines without a hue take their tone for the icon
    // and the text alike.
    if (hue) {
        look::setIconPixmap(mark, icon, *hue, 18);
        look::setHue(label, *hue);
    } else {
        look::setIconPixmap(mark, icon, tone, 18);
        look::setTone(label, tone);
    }
    layout->addWidget(mark);
    layout->addWidget(label, 1);
    return row;
}

StatusLook natureLook(const QString& nature) {
    // Anything but the exact text "debit" is labelled and coloured as credit, so an empty or
    // unknown nature gives a green credit badge.
    return {natureLabel(nature == QLatin1String("debit") ? nature : QStringLiteral("credit")),
            nature == QLatin1String("debit") ? Hue::blue : Hue::green};
}

} // namespace

AccountDetailScreen::AccountDetailScreen(Services services, QString id, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("accountDetailScreen"));
    const AccountingTexts& texts = AccountingTexts::current();
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    m_title = new QLabel(texts.accountDetail, this);
    m_title->setObjectName(QStringLiteral("detailTitle"));
    styleScreenTitle(m_title);
    header->addWidget(m_title, 1);
    m_edit = new QToolButton(this);
    m_edit->setObjectName(QStringLiteral("editAccountButton"));
    m_edit->setAutoRaise(true);
    m_edit->setToolTip(texts.edit);
    look::setIcon(m_edit, QStringLiteral("edit"), look::Tone::normal);
    // Stays hidden until present() has an account and can tell whether it may be edited.
    m_edit->hide();
    connect(m_edit, &QToolButton::clicked, this, [this] {
        m_services.router.pushNamed(QStringLiteral("account-edit"), {{QStringLiteral("id"), m_id}});
    });
    header->addWidget(m_edit);
    layout->addLayout(header);

    auto* scroll = new QScrollArea(this);
    // Lets the body follow the width of the viewport, so the cards stretch with the page and long
    // names can wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_body->setObjectName(QStringLiteral("detailBody"));
    m_column = new QVBoxLayout(m_body);
    scroll->setWidget(m_body);
    // The stack switches between the scrolling content, the shimmer, the empty text and an error.
    // It has to exist before load() runs, which asks it for its face at once; load() is also
    // handed to it, so that it can start the read again.
    m_states = new LoadStateStack(
        scroll, new LLoadingShimmer(LShimmerType::list, 6, std::nullopt, this),
        QStringLiteral("bank"), texts.noAccountsFound, [this] { load(); }, this);
    m_states->setObjectName(QStringLiteral("detailStates"));
    layout->addWidget(m_states, 1);
    // Back from the form: the account may have changed.
    connect(&m_services.router, &Router::popped, this, [this] {
        // The router announces a page's closing without saying which page is in front now, so the
        // path is compared. With another page still on top of this one nothing is read; that
        // happens once this page is the current one again.
        if (m_services.router.currentPath() == QStringLiteral("/accounts/detail/") + m_id)
            load();
    });
    load();
}

void AccountDetailScreen::load() {
    // Numbers the reads. If a second read starts while the first is running, m_load is 2 when the
    // answer numbered 1 arrives, and that answer is dropped without loaded() being emitted. Both
    // callbacks need the test, as a late error would otherwise replace newer content.
    const int load = ++m_load;
    // An account already on show stays there while it is read again, so a return from the form
    // doesn't flash the shimmer. The first read, or one after an error or a missing account, shows
    // the busy face.
    if (m_states->face() != LoadStateStack::Face::content)
        m_states->showBusy();
    bindTask(
        this, m_services.repository.getById(m_id),
        [this, load](const std::optional<Account>& account) {
            if (load != m_load)
                return;
            // The read can succeed and still find nothing; that is shown as the empty face and not
            // as an error.
            if (account)
                present(*account);
            else
                m_states->showContent(true);
            emit loaded();
        },
        [this, load](const QString& error) {
            if (load != m_load)
                return;
            qCWarning(lcUi) << "account detail could not read the account:" << error;
            // The title and the edit button stand outside the state stack, so an error there
            // doesn't cover them. They are reset by hand, or the name from an earlier read would
            // stay above the error.
            m_title->setText(AccountingTexts::current().accountDetail);
            m_edit->hide();
            m_states->showError(AccountingTexts::current().error, error);
            emit loaded();
        });
}

void AccountDetailScreen::present(const Account& account) {
    const AccountingTexts& texts = AccountingTexts::current();
    m_title->setText(accountTitle(account));
    // Both conditions are needed: a system account is not edited, and the router must have a
    // screen for this path, or the button would lead nowhere.
    m_edit->setVisible(!account.isSystem &&
                       m_services.router.hasScreen(QStringLiteral("/accounts/edit/") + m_id));
    // Empties the column before it is filled again, otherwise a second read would add its cards
    // below the first ones. A layout item doesn't own its widget, so both are deleted; the stretch
    // at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_column->addWidget(infoCard(account));
    m_column->addWidget(balanceCard(account));
    m_column->addWidget(badgesCard(account));
    auto* statement = new LButton(texts.viewTransactions, LButtonVariant::outlined, m_body);
    statement->setObjectName(QStringLiteral("viewTransactionsButton"));
    statement->setIconName(QStringLiteral("receipt"));
    statement->setFullWidth(true);
    // Copied into the click handler, since the account is a reference that need not last beyond
    // this call. The name travels with the route as the title for the statement page.
    const QString name = accountTitle(account);
    connect(statement, &QPushButton::clicked, this, [this, name] {
        m_services.router.pushNamed(QStringLiteral("account-statement"),
                                    {{QStringLiteral("id"), m_id}}, {}, name);
    });
    m_column->addWidget(statement);
    m_column->addStretch(1);
    // Shown last, so the face changes to a column that is already complete.
    m_states->showContent(false);
}

QWidget* AccountDetailScreen::infoCard(const Account& account) {
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    auto* code = dataLabel(account.code, inner, TextRole::tag, look::Tone::primary);
    code->setObjectName(QStringLiteral("accountCode"));
    look::setComponent(code, look::Component::pill);
    look::setMonospace(code);
    top->addWidget(code, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    auto* name = dataLabel(accountTitle(account), inner, TextRole::heading);
    name->setObjectName(QStringLiteral("accountName"));
    name->setWordWrap(true);
    alignToReadingStart(name);
    names->addWidget(name);
    // The name in the other language, when there is one.
    const bool arabic = readingArabic();
    // The heading takes accountTitle(), so this picks the counterpart: the plain name while
    // reading Arabic, the Arabic name otherwise. A missing Arabic name becomes an empty string and
    // gives no second line.
    const QString other = arabic ? account.name : account.nameAr.value_or(QString());
    // Blank names are left out, and so is a name equal to the heading. With "Cash" in both fields
    // the card shows it once, not twice.
    if (!other.trimmed().isEmpty() && other != name->text()) {
        auto* second = dataLabel(other, inner, TextRole::body, look::Tone::muted);
        second->setObjectName(QStringLiteral("otherName"));
        alignToReadingStart(second);
        names->addWidget(second);
    }
    top->addLayout(names, 1);
    column->addLayout(top);
    auto* badges = new QHBoxLayout;
    auto* type =
        new StatusPill(statusLookOfWire<AccountType>(account.type), StatusPill::Size::small, inner);
    type->setObjectName(QStringLiteral("typeBadge"));
    auto* nature = new StatusPill(natureLook(account.nature), StatusPill::Size::small, inner);
    nature->setObjectName(QStringLiteral("natureBadge"));
    badges->addWidget(type);
    badges->addWidget(nature);
    badges->addStretch(1);
    column->addLayout(badges);
    return new LCard(inner, AccountingTexts::current().accountDetail, false, m_body);
}

QWidget* AccountDetailScreen::balanceCard(const Account& account) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(texts.currentBalance, inner);
    look::setText(caption, TextRole::caption, look::Tone::muted);
    column->addWidget(caption);
    auto* current =
        dataLabel(Formatters::amount(account.currentBalance), inner, TextRole::figureLarge);
    current->setObjectName(QStringLiteral("currentBalance"));
    look::setMonospace(current);
    // The hue comes from the same balanceHue() that colours the figures in the account list, so a
    // balance has one colour on both pages.
    look::setHue(current, balanceHue(account.currentBalance));
    alignToReadingStart(current);
    column->addWidget(current);
    auto* openingRow = new QHBoxLayout;
    auto* openingLabel = new QLabel(texts.openingBalance, inner);
    look::setTextRole(openingLabel, TextRole::body);
    auto* opening = dataLabel(Formatters::amount(account.openingBalance), inner, TextRole::label);
    opening->setObjectName(QStringLiteral("openingBalance"));
    look::setMonospace(opening);
    alignData(opening, Qt::AlignTrailing | Qt::AlignVCenter);
    openingRow->addWidget(openingLabel);
    // The figure takes the rest of the row and is aligned to its trailing edge, which sets it
    // opposite its label.
    openingRow->addWidget(opening, 1);
    column->addLayout(openingRow);
    return new LCard(inner, texts.accountBalance, false, m_body);
}

QWidget* AccountDetailScreen::badgesCard(const Account& account) {
    const AccountingTexts& texts = AccountingTexts::current();
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("accountFlags"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    // One of these two lines is always present, so the card is never empty. The system line and
    // the role line may follow, which makes three at most: a system leaf account with a default
    // role shows document, lock and badge.
    if (account.isParent)
        column->addWidget(indicator(QStringLiteral("folder"), texts.parentAccount, std::nullopt,
                                    look::Tone::primary, inner));
    else
        column->addWidget(indicator(QStringLiteral("document"), texts.leafAccount, std::nullopt,
                                    look::Tone::faint, inner));
    if (account.isSystem)
        column->addWidget(indicator(QStringLiteral("lock"), texts.systemAccount, std::nullopt,
                                    look::Tone::error, inner));
    // An absent role and an empty one are treated alike. The test for a value comes first because
    // the optional is dereferenced right after it.
    if (account.defaultFor && !account.defaultFor->isEmpty())
        column->addWidget(indicator(QStringLiteral("badge"),
                                    texts.defaultForLine.arg(roleLabel(*account.defaultFor)),
                                    Hue::amber, look::Tone::normal, inner));
    return new LCard(inner, {}, false, m_body);
}
