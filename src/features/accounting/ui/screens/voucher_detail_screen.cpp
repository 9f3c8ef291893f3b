/*
 * Shows one voucher as a badge, facts, lines and action buttons, and runs its approval, reversal
 * or deletion. reload opens a watch on the voucher; each value it announces goes to showVoucher,
 * which rebuilds the sections, with the status deciding the buttons. A click goes through
 * confirmAndRun to the ActionRunner, which gets the action's wording and a way to start the task,
 * and has setBusy and reload as callbacks. loaded is emitted after each showing, the empty page
 * and a failed read included.
 */
#include "features/accounting/ui/screens/voucher_detail_screen.h"

#include "core/utils/formatters.h"
#include "core/utils/money.h"
#include "features/accounting/data/accounting_texts.h"
#include "features/accounting/ui/widgets/voucher_card_delegate.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/action_runner.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/document_page.h"
#include "shared/widgets/document_sections.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/status_pill.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// How each of a voucher's actions asks and what it says once done.
DocumentAction voucherAction(VoucherDetailScreen::Action action) {
    const AccountingTexts& texts = AccountingTexts::current();
    using Action = VoucherDetailScreen::Action;
    // Removal leaves the switch and is answered by the return below it, so every path returns a
    // value. It alone is marked destructive and as leaving the page, since the voucher shown is
    // gone afterwards.
    switch (action) {
    case Action::approve:
        return {.title = texts.approveVoucherTitle,
                .question = texts.approveVoucherQuestion,
                .confirmLabel = texts.approve,
                .doneMessage = texts.voucherApproved,
                .doneInGreen = true};
    case Action::reverse:
        return {.title = texts.reverseVoucherTitle,
                .question = texts.reverseVoucherQuestion,
                .confirmLabel = texts.reverse,
                .doneMessage = texts.voucherReversed};
    case Action::remove:
        break;
    }
    return {.title = texts.deleteVoucherTitle,
            .question = texts.deleteVoucherQuestion,
            .confirmLabel = texts.deleteAction,
            .destructive = true,
            .doneMessage = texts.voucherDeleted,
            .leavesPage = true};
}

// An amount not above zero becomes a dash, so a line with debit 250 and credit 0 has a figure in
// the debit column only.
QString sideAmount(double amount) {
    return amount > 0 ? Formatters::amount(amount) : QStringLiteral("-");
}

} // namespace

// The order matters: buildPage sets m_states and m_sections, which reload and the showing after it
// use, and the runner has to exist before fillActions asks isBusy.
VoucherDetailScreen::VoucherDetailScreen(Services services, QString id, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("voucherDetailScreen"));
    m_lines = new DocumentLinesModel(this);
    m_runner = new ActionRunner(
        this, {.router = m_services.router,
               .failureTexts =
                   [] {
                       const AccountingTexts& texts = AccountingTexts::current();
                       // Passing %1 as the error leaves that mark in the line, to be replaced by
                       // the real error later.
                       return ActionFailureTexts{texts.voucherBeingSynced,
                                                 texts.errorLine(QStringLiteral("%1"))};
                   },
               .setBusy = [this](bool busy) { setBusy(busy); },
               .reload = [this] { reload(); }});
    buildPage();
    reload();
}

void VoucherDetailScreen::buildPage() {
    const AccountingTexts& texts = AccountingTexts::current();
    const DocumentPage page =
        buildDocumentPage(this, texts.voucherDetail, texts.noVouchersFound, [this] { reload(); });
    m_content = page.content;
    m_states = page.states;
    m_sections = DocumentSections::addTo(m_content, 12);
}

// Replaces the watch on the voucher. The busy face is shown only when no content is up, so a
// reload over a shown voucher keeps it readable until the new value arrives.
void VoucherDetailScreen::reload() {
    if (!m_states->currentWidget() || m_states->face() != LoadStateStack::Face::content)
        m_states->showBusy();
    auto watch = m_services.repository.watchVoucherWithItems(m_id);
    // `watch` is moved into m_watch at the end, so the slot keeps the plain pointer; the object
    // itself stays where it is.
    auto* live = watch.get();
    // The value is an optional within an optional: no value yet and no such voucher both come down
    // to an empty one.
    connect(live, &WatchBase::changed, this,
            [this, live] { showVoucher(live->value().value_or(std::nullopt)); });
    connect(live, &WatchBase::failed, this, [this](const QString& error) {
        m_states->showError(AccountingTexts::current().error, error);
        emit loaded();
    });
    m_watch = std::move(watch);
}

// Runs for each change the watch announces, so a new status brings its own buttons. Without a
// voucher the sections are left alone and the page turns to its empty face.
void VoucherDetailScreen::showVoucher(const std::optional<VoucherWithItems>& voucher) {
    if (!voucher) {
        m_states->showContent(true);
        emit loaded();
        return;
    }
    auto* pill = new StatusPill(statusLookOfWire<VoucherStatus>(voucher->voucher.status),
                                StatusPill::Size::large, m_sections.badgeRow);
    pill->setObjectName(QStringLiteral("voucherStatusBadge"));
    m_sections.showBadge(pill);
    fillInfo(*voucher);
    fillItems(*voucher);
    fillActions(VoucherRepository::statusOf(voucher->voucher));
    m_states->showContent(false);
    emit loaded();
}

void VoucherDetailScreen::fillInfo(const VoucherWithItems& voucherWithItems) {
    const AccountingTexts& texts = AccountingTexts::current();
    const Voucher& voucher = voucherWithItems.voucher;
    auto* body = new QWidget;
    QGridLayout* grid = factGrid(body);
    addFactRow(grid, texts.voucherNumber, voucher.voucherNumber, {},
               QStringLiteral("voucherNumberValue"), body);
    addFactRow(grid, texts.voucherDate, Formatters::date(voucher.voucherDate),
               QStringLiteral("calendar"), QStringLiteral("voucherDateValue"), body);
    const StatusLook type = voucherTypeLook(voucher.type);
    auto* typePill = new StatusPill({type.label, type.hue, {}}, StatusPill::Size::small, body);
    typePill->setObjectName(QStringLiteral("voucherTypeValue"));
    addFactRow(grid, texts.voucherType, typePill, {}, body);
    auto* statusPill = new StatusPill(statusLookOfWire<VoucherStatus>(voucher.status),
                                      StatusPill::Size::small, body);
    statusPill->setObjectName(QStringLiteral("voucherStatusValue"));
    addFactRow(grid, texts.voucherStatus, statusPill, {}, body);
    // An absent description and an empty one are treated alike: both leave the row out.
    if (voucher.description && !voucher.description->isEmpty())
        addFactRow(grid, texts.description, *voucher.description, {},
                   QStringLiteral("descriptionValue"), body);
    addFactRow(grid, texts.totalAmount, Formatters::amount(voucher.totalAmount), {},
               QStringLiteral("totalAmountValue"), body);
    auto* card = new LCard(body, texts.voucherDetail);
    card->setObjectName(QStringLiteral("voucherInfoCard"));
    m_sections.replaceInfo(card);
}

// The row's quantity field carries the debit and its amount field the credit, matching the order
// of the headings in fillItems.
QList<DocumentLineRow> VoucherDetailScreen::lineRows(const VoucherWithItems& voucher, bool arabic) {
    QList<DocumentLineRow> rows;
    rows.reserve(voucher.items.size());
    for (const VoucherItem& item : voucher.items) {
        // The name the line was stored with names the account in the language
        // it was made in; a known account is named in the reading language.
        const auto account = voucher.accounts.constFind(item.accountId);
        const QString name = account == voucher.accounts.cend()
                                 ? item.accountName
                                 : nameInReadingLanguage(account->name, account->nameAr, arabic);
        rows.append({.name = name,
                     .detail = item.description.value_or(QString()),
                     .quantity = sideAmount(item.debit),
                     .amount = sideAmount(item.credit)});
    }
    return rows;
}

void VoucherDetailScreen::fillItems(const VoucherWithItems& voucher) {
    const AccountingTexts& texts = AccountingTexts::current();
    m_lines->setLines(lineRows(voucher));
    DocumentLinesBlock block(m_lines, {texts.accountName, texts.debit, texts.credit},
                             QStringLiteral("voucherLines"));
    double debit = 0.0;
    double credit = 0.0;
    // Doubles add up with small errors (0.1 + 0.2 is not exactly 0.3), so the sums are compared
    // with a tolerance. With two digits it is 0.005, and 100.00 against 100.01 shows red.
    for (const VoucherItem& item : voucher.items) {
        debit += item.debit;
        credit += item.credit;
    }
    // Both totals in green when they balance to half a unit of the base
    // currency's last digit, as an approval checks them; in red otherwise.
    const Hue hue =
        money::agreeWithinHalfUnit(debit, credit, Formatters::basePlaces()) ? Hue::green : Hue::red;
    for (QLabel* total : block.addTotals(
             texts.total, {{Formatters::amount(debit), QStringLiteral("totalDebitValue")},
                           {Formatters::amount(credit), QStringLiteral("totalCreditValue")}}))
        look::setHue(total, hue);
    auto* card = new LCard(block.widget(), texts.voucherItemsCount.arg(voucher.items.size()));
    card->setObjectName(QStringLiteral("voucherItemsCard"));
    m_sections.replaceItems(card);
}

// A draft can be approved or deleted, an approved voucher reversed, and any other status gets no
// buttons. An empty optional equals neither status, so it needs no case of its own.
void VoucherDetailScreen::fillActions(std::optional<VoucherStatus> status) {
    const AccountingTexts& texts = AccountingTexts::current();
    m_sections.clearActions();
    // The list points at the buttons just cleared, so it must be emptied with them or setBusy
    // would reach for removed ones.
    m_buttons.clear();
    const auto add = [&](const QString& label, const QString& name, LButtonVariant variant,
                         LButtonAccent accent, const QString& icon, Action action) {
        auto* button = new LButton(label, variant, m_sections.actions);
        button->setObjectName(name);
        button->setAccent(accent);
        button->setIconName(icon);
        button->setFullWidth(true);
        // `action` is copied, since the click comes after this method and its locals are gone.
        connect(button, &QPushButton::clicked, this, [this, action] { confirmAndRun(action); });
        m_sections.actions->layout()->addWidget(button);
        m_buttons.append(button);
    };
    if (status == VoucherStatus::draft) {
        add(texts.approve, QStringLiteral("approveButton"), LButtonVariant::primary,
            LButtonAccent::success, QStringLiteral("check-circle"), Action::approve);
        add(texts.deleteAction, QStringLiteral("deleteButton"), LButtonVariant::outlined,
            LButtonAccent::error, QStringLiteral("delete"), Action::remove);
    } else if (status == VoucherStatus::approved) {
        add(texts.reverse, QStringLiteral("reverseButton"), LButtonVariant::outlined,
            LButtonAccent::none, QStringLiteral("swap"), Action::reverse);
    }
    m_sections.actions->setVisible(!m_buttons.isEmpty());
    // The watch can bring a new value while an action still runs; without this the new buttons
    // would be enabled in the middle of it.
    setBusy(isBusy());
}

// All buttons switch together, so no second action can be started from them while one runs. The
// first button alone carries the loading sign.
void VoucherDetailScreen::setBusy(bool busy) {
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i]->setActionEnabled(!busy);
        if (i == 0)
            m_buttons[i]->setLoading(busy);
    }
}

bool VoucherDetailScreen::isBusy() const {
    return m_runner->isBusy();
}

// Works from its arguments alone, not from the screen. `id` is taken by value because a coroutine
// can go on after its caller's variables are gone; the repository is a reference and has to
// outlive the task.
QCoro::Task<void> VoucherDetailScreen::runOn(VoucherRepository& repository, QString id,
                                             Action action) {
    switch (action) {
    case Action::approve: {
        // A cash floor refusal carries its rule in the reading language.
        auto approving = repository.approveVoucher(id);
        co_await std::move(approving);
        co_return;
    }
    case Action::reverse: {
        auto reversing = repository.reverseVoucher(id);
        co_await std::move(reversing);
        co_return;
    }
    case Action::remove:
        break;
    }
    auto deleting = repository.deleteVoucher(id);
    co_await std::move(deleting);
}

// The id is copied and the repository taken by reference, so the task started after the question
// does not hold `this`.
void VoucherDetailScreen::confirmAndRun(Action action) {
    VoucherRepository& repository = m_services.repository;
    const QString id = m_id;
    m_runner->run(voucherAction(action),
                  [&repository, id, action] { return runOn(repository, id, action); });
}
