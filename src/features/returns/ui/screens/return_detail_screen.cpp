/*
 * Shows one stored sales or purchase return: its number, status, facts, lines and total, plus at
 * most one button for what can be done with it. A read by id comes back in one of two record
 * types, and both are turned into the same Shown value, so everything from render() down works
 * alike for either kind. render() empties the page and builds it anew from that value, while the
 * line model, the runner and the page frame live as long as the screen. The button's handlers give
 * the runner a question and a repository call; the runner also holds the callbacks that set the
 * button busy and start a new read.
 */
#include "features/returns/ui/screens/return_detail_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/returns/data/return_texts.h"
#include "features/returns/ui/widgets/return_line_rows.h"
#include "shared/theme/look.h"
#include "shared/widgets/action_runner.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/document_page.h"
#include "shared/widgets/document_sections.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_note.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/status_pill.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A stored return's lines (sales or purchase items alike) as the screen
// shows them; the tax is what the line's total holds above its price.
template <typename Item> QList<ReturnItemInput> shownLines(const QList<Item>& items) {
    QList<ReturnItemInput> lines;
    lines.reserve(items.size());
    // For example, 3 units at 200 with a stored total of 690 make 600 before tax, so the line's
    // tax is 90.
    for (const Item& item : items)
        lines.append({.productId = item.productId,
                      .productName = item.productName,
                      .quantity = item.quantity,
                      .unitPrice = item.unitPrice,
                      .tax = item.total - item.quantity * item.unitPrice});
    return lines;
}

// How the approval and the reversal ask and what each says once done.
DocumentAction returnAction(bool approving) {
    const ReturnTexts& texts = ReturnTexts::current();
    if (approving)
        return {.title = texts.approveReturn,
                .question = texts.approveQuestion,
                .confirmLabel = texts.confirm,
                .doneMessage = texts.returnApproved};
    // Only the reversal is marked destructive; the approval leaves that member at its default.
    return {.title = texts.reverseReturn,
            .question = texts.reverseQuestion,
            .confirmLabel = texts.confirm,
            .destructive = true,
            .doneMessage = texts.returnReversed};
}

} // namespace

ReturnDetailScreen::ReturnDetailScreen(Services services, ReturnKind kind, QString id,
                                       QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_kind(kind)
    , m_id(std::move(id)) {
    setObjectName(kind == ReturnKind::sales ? QStringLiteral("salesReturnDetailScreen")
                                            : QStringLiteral("purchaseReturnDetailScreen"));
    // One model serves every read: buildLines() refills it, while the widgets that show it are
    // built again each time.
    m_lines = new DocumentLinesModel(this);
    // The returns' errors are shown as they stand, a refusal in its text form.
    m_runner = new ActionRunner(this, {.router = m_services.router,
                                       .failureTexts =
                                           [] {
                                               return ActionFailureTexts{{}, QStringLiteral("%1")};
                                           },
                                       .setBusy =
                                           [this](bool busy) {
                                               // The button is replaced on every render, and a
                                               // return that offers no action has none, so the
                                               // pointer is read at call time and checked.
                                               if (m_action) {
                                                   m_action->setActionEnabled(!busy);
                                                   m_action->setLoading(busy);
                                               }
                                           },
                                       .reload = [this] { load(); }});
    const ReturnTexts& texts = ReturnTexts::current();
    const DocumentPage page = buildDocumentPage(
        this, kind == ReturnKind::sales ? texts.salesReturns : texts.purchaseReturns, texts.noData,
        [this] { load(); });
    m_content = page.content;
    m_content->setSpacing(10);
    m_states = page.states;
    // The first read comes last because its callbacks use m_states and m_content, which must be
    // set by then.
    load();
}

bool ReturnDetailScreen::isBusy() const {
    return m_runner->isBusy();
}

// Reads the return through the repository call that fits its kind. Whatever the result, found, not
// found or failed, loaded() is emitted once the page shows it.
void ReturnDetailScreen::load() {
    const auto failed = [this](const QString& error) {
        qCWarning(lcUi).noquote() << "ReturnDetailScreen: read failed:" << error;
        m_states->showError(ReturnTexts::current().error, error);
        emit loaded();
    };
    ReturnRepository& repository = m_services.repository;
    if (m_kind == ReturnKind::sales) {
        bindTask(
            this, repository.getSalesReturnWithItems(m_id),
            [this](const std::optional<SalesReturnWithItems>& found) {
                // An empty result is not an error: the read worked, but there is no such return,
                // and render() shows the empty state instead of the error page.
                if (!found)
                    return render(std::nullopt);
                const SalesReturn& r = found->salesReturn;
                // The values go in by position, so their order must match the members of Shown;
                // reason and notes stand side by side and could be swapped without the compiler
                // objecting. The status is passed twice, as the stored text for the pill and as
                // the parsed value that decides the button.
                render(Shown{r.returnNumber, r.status, ReturnRepository::statusOf(r), r.returnDate,
                             r.refundMethod, r.reason, r.notes, r.totalAmount,
                             shownLines(found->items), found->failure, found->refused});
            },
            failed);
        return;
    }
    bindTask(
        this, repository.getPurchaseReturnWithItems(m_id),
        [this](const std::optional<PurchaseReturnWithItems>& found) {
            if (!found)
                return render(std::nullopt);
            const PurchaseReturn& r = found->purchaseReturn;
            // A purchase return carries no refund method, so its place is filled with an empty
            // string to keep the later values in position.
            render(Shown{r.returnNumber, r.status, ReturnRepository::statusOf(r), r.returnDate,
                         QString(), r.reason, r.notes, r.totalAmount, shownLines(found->items),
                         found->failure, found->refused});
        },
        failed);
}

void ReturnDetailScreen::addFacts(const Shown& shown, QGridLayout* facts, QWidget* parent) {
    const ReturnTexts& texts = ReturnTexts::current();
    addFactRow(facts, texts.returnDate, Formatters::date(shown.returnDate), {},
               QStringLiteral("returnDateValue"), parent);
    // The refund method is plain text and is left out when empty, while reason and notes are
    // optional values and get a row whenever they are present.
    if (m_kind == ReturnKind::sales && !shown.refundMethod.isEmpty())
        addFactRow(facts, texts.refundMethod, texts.refundMethodLabel(shown.refundMethod), {},
                   QStringLiteral("refundMethodValue"), parent);
    if (shown.reason)
        addFactRow(facts, texts.reason, *shown.reason, {}, QStringLiteral("reasonValue"), parent);
    if (shown.notes)
        addFactRow(facts, texts.notes, *shown.notes, {}, QStringLiteral("notesValue"), parent);
}

QWidget* ReturnDetailScreen::buildHeader(const Shown& shown, QWidget* parent) {
    auto* header = new QFrame(parent);
    header->setObjectName(QStringLiteral("headerCard"));
    look::setComponent(header, look::Component::card);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 14, 16, 14);
    auto* top = new QHBoxLayout;
    QLabel* number = dataLabel(shown.number, header, TextRole::heading);
    number->setObjectName(QStringLiteral("returnNumber"));
    alignToReadingStart(number);
    top->addWidget(number, 1);
    // The pill is made from the stored text, not the parsed status, so it can be built even when
    // shown.status is empty.
    auto* pill = new StatusPill(statusLookOfWire<ReturnStatus>(shown.statusText),
                                StatusPill::Size::large, header);
    pill->setObjectName(QStringLiteral("returnStatusBadge"));
    top->addWidget(pill);
    headerColumn->addLayout(top);
    // The grid starts without a parent because the header already has its layout; adding it to
    // headerColumn hands over its ownership.
    QGridLayout* facts = factGrid(nullptr);
    headerColumn->addLayout(facts);
    addFacts(shown, facts, header);
    return header;
}

QWidget* ReturnDetailScreen::buildLines(const Shown& shown, QWidget* parent) {
    const ReturnTexts& texts = ReturnTexts::current();
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(dataLabel(texts.returnItems, section, TextRole::subheading));
    m_lines->setLines(returnLineRows(shown.lines));
    column->addWidget(
        DocumentLinesBlock(m_lines, {}, QStringLiteral("returnLines"), TextRole::caption, section)
            .widget());

    auto* totalCard = new QFrame(section);
    totalCard->setObjectName(QStringLiteral("totalCard"));
    look::setComponent(totalCard, look::Component::band);
    auto* totalRow = new QHBoxLayout(totalCard);
    totalRow->setContentsMargins(16, 14, 16, 14);
    totalRow->addWidget(dataLabel(texts.returnTotal, totalCard, TextRole::label), 1);
    // This is the total stored with the return, not a sum worked out from the lines above.
    QLabel* total = dataLabel(Formatters::amount(shown.total), totalCard, TextRole::figureLarge,
                              look::Tone::primary);
    total->setObjectName(QStringLiteral("returnTotal"));
    totalRow->addWidget(total);
    column->addWidget(totalCard);
    return section;
}

// Puts the one button that fits the return's state at the end of the parent's layout, so it has to
// run after the sections above it are added. A refused return can only be deleted, a draft
// approved and an approved one reversed.
void ReturnDetailScreen::addAction(const Shown& shown, QWidget* parent) {
    const ReturnTexts& texts = ReturnTexts::current();
    // The button of the earlier read went when the page was cleared. Without this reset, the paths
    // that return without a new one would leave the runner's busy callback with a stale pointer.
    m_action = nullptr;
    // Refusal is tested before the status, so a refused draft offers deletion and not approval.
    if (shown.refused) {
        m_action = new LButton(texts.deleteReturn, LButtonVariant::outlined, parent);
        m_action->setObjectName(QStringLiteral("deleteButton"));
        m_action->setAccent(LButtonAccent::error);
        connect(m_action, &QPushButton::clicked, this, &ReturnDetailScreen::deleteReturn);
        m_action->setFullWidth(true);
        parent->layout()->addWidget(m_action);
        return;
    }
    // Without a parsed status there is no telling which step is allowed, so no button is offered.
    if (!shown.status)
        return;
    // Each case must either create m_action or return, because the lines after the switch use the
    // pointer unchecked.
    switch (*shown.status) {
    case ReturnStatus::draft:
        m_action = new LButton(texts.approveReturn, LButtonVariant::primary, parent);
        m_action->setObjectName(QStringLiteral("approveButton"));
        connect(m_action, &QPushButton::clicked, this, &ReturnDetailScreen::approve);
        break;
    case ReturnStatus::approved:
        m_action = new LButton(texts.reverseReturn, LButtonVariant::outlined, parent);
        m_action->setObjectName(QStringLiteral("reverseButton"));
        m_action->setAccent(LButtonAccent::error);
        connect(m_action, &QPushButton::clicked, this, &ReturnDetailScreen::reverse);
        break;
    // A reversed return has no further step, so m_action stays null.
    case ReturnStatus::reversed:
        return;
    }
    m_action->setFullWidth(true);
    parent->layout()->addWidget(m_action);
}

// Runs after every successful read, including the one that finds nothing. In that case it returns
// before the page is cleared, so the old sections and the button m_action points to are left in
// place.
void ReturnDetailScreen::render(const std::optional<Shown>& shown) {
    m_status = shown ? shown->status : std::nullopt;
    if (!shown) {
        m_states->showContent(true);
        emit loaded();
        return;
    }
    // The page's sections of the read before go; the new ones take their place.
    clearLayout(m_content);
    QWidget* host = m_content->parentWidget();
    // The failure note is added first so that it stands above the header; the return itself is
    // still shown in full below it.
    if (shown->failure) {
        auto* failure = new LNote(QStringLiteral("error"), Hue::red, host);
        failure->setObjectName(QStringLiteral("failureNote"));
        failure->setText(ReturnTexts::current().notAccepted.arg(*shown->failure));
        m_content->addWidget(failure);
    }
    m_content->addWidget(buildHeader(*shown, host));
    m_content->addWidget(buildLines(*shown, host));
    addAction(*shown, host);
    // The stretch takes up the spare height, which keeps the sections together at the top.
    m_content->addStretch(1);
    m_states->showContent(false);
    emit loaded();
}

// The call is only described here, and the runner decides when to make it. The lambda therefore
// holds its own copies of the id and kind and a reference to the repository, with nothing captured
// from the screen; the repository must outlive the run.
void ReturnDetailScreen::approve() {
    ReturnRepository& repository = m_services.repository;
    const QString id = m_id;
    const bool sales = m_kind == ReturnKind::sales;
    m_runner->run(returnAction(true), [&repository, id, sales] {
        return sales ? repository.approveSalesReturn(id) : repository.approvePurchaseReturn(id);
    });
}

void ReturnDetailScreen::deleteReturn() {
    ReturnRepository& repository = m_services.repository;
    const QString id = m_id;
    const ReturnKind kind = m_kind;
    const ReturnTexts& texts = ReturnTexts::current();
    // After a deletion there is no return left to read again, so this action sets leavesPage,
    // which approval and reversal do not.
    m_runner->run({.title = texts.deleteReturn,
                   .question = texts.deleteQuestion,
                   .confirmLabel = texts.deleteLabel,
                   .destructive = true,
                   .doneMessage = texts.returnDeleted,
                   .leavesPage = true},
                  [&repository, id, kind] { return repository.deleteRefusedReturn(kind, id); });
}

void ReturnDetailScreen::reverse() {
    ReturnRepository& repository = m_services.repository;
    const QString id = m_id;
    const bool sales = m_kind == ReturnKind::sales;
    // Passing false selects the reversal's texts and its destructive mark; the captures follow the
    // same rule as in approve().
    m_runner->run(returnAction(false), [&repository, id, sales] {
        return sales ? repository.reverseSalesReturn(id) : repository.reversePurchaseReturn(id);
    });
}
