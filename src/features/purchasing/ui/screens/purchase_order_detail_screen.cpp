/*
 * Shows one purchase order and runs the actions its status allows. The constructor prepares the
 * lines model, the action runner and the page frame, then starts a read. The answer goes to
 * showDetail, which rebuilds the badge, both cards and the buttons from that one detail. A button
 * leads through confirmAndRun to the runner, which is given callbacks for the busy state and for
 * reading the order again. The sections, the button list and the runner must therefore exist
 * before the first answer arrives.
 */
#include "features/purchasing/ui/screens/purchase_order_detail_screen.h"

#include "core/data/document_numbers.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "features/products/data/product_units.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/ui/widgets/po_item_sheet.h"
#include "features/purchasing/ui/widgets/purchasing_runner.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/action_runner.h"
#include "shared/widgets/data_label.h"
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

#include <cmath>

namespace {

// How each of a purchase order's actions asks and what it says once done.
DocumentAction purchaseOrderAction(PurchaseOrderDetailScreen::Action action) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    using Action = PurchaseOrderDetailScreen::Action;
    // The switch lists each action and has no default, so a compiler can point out an action added
    // later without a case here. Removal breaks out to the return below, which also gives the
    // function a result on every path.
    switch (action) {
    case Action::approve:
        return {.title = texts.approveTitle,
                .question = texts.approveQuestion,
                .confirmLabel = texts.approve,
                .doneMessage = texts.approvedMessage,
                .doneInGreen = true};
    case Action::receive:
        return {.title = texts.markAsReceived,
                .question = texts.receiveQuestion,
                .confirmLabel = texts.confirmReceipt,
                .doneMessage = texts.receivedMessage,
                .doneInGreen = true};
    case Action::cancel:
        // Designated initializers have to follow the order in which DocumentAction declares its
        // fields. Fields left out, such as the confirm label here, take their defaults.
        return {.title = texts.cancelTitle,
                .question = texts.cancelQuestion,
                .destructive = true,
                .doneMessage = texts.cancelledMessage};
    case Action::remove:
        break;
    }
    // Removal alone sets leavesPage, since afterwards there is no order left for this page to read
    // again.
    return {.title = texts.deleteTitle,
            .question = texts.deleteQuestion,
            .destructive = true,
            .doneMessage = texts.deletedMessage,
            .leavesPage = true};
}

} // namespace

PurchaseOrderDetailScreen::PurchaseOrderDetailScreen(Services services, QString id, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_id(std::move(id)) {
    setObjectName(QStringLiteral("purchaseOrderDetailScreen"));
    // One model serves the screen for its whole life. Each read refills it, while the widgets that
    // show it are built anew.
    m_lines = new DocumentLinesModel(this);
    m_runner = makePurchasingRunner(
        this, m_services.router, [this](bool busy) { setBusy(busy); }, [this] { reload(); });
    const PurchasingTexts& texts = PurchasingTexts::current();
    const DocumentPage page =
        buildDocumentPage(this, texts.detailTitle, texts.noPurchaseOrders, [this] { reload(); });
    // Both pointers are needed by the next steps: buildContent adds the sections to m_content, and
    // reload asks m_states which face is showing.
    m_content = page.content;
    m_states = page.states;
    buildContent();
    // Coming back from the form shows the order as it was saved.
    connect(&m_services.router, &Router::popped, this, [this] {
        // The signal tells of a pop anywhere in the router, so the check keeps a hidden page from
        // reading its order for nothing.
        if (isVisible())
            reload();
    });
    // The first read comes last because showDetail uses the sections, the lines model and the
    // runner, all of which are set by now.
    reload();
}

void PurchaseOrderDetailScreen::buildContent() {
    m_sections = DocumentSections::addTo(m_content, 8);
}

void PurchaseOrderDetailScreen::reload() {
    // The busy face appears only when no content is on show. A reload after an action or an edit
    // leaves the old cards in place until the new answer replaces them.
    if (!m_states->currentWidget() || m_states->face() != LoadStateStack::Face::content)
        m_states->showBusy();
    // The read ends in one of three ways: a detail, an empty optional for an order that does not
    // exist, or an error text. Each of them emits loaded, so whoever waits for the signal is not
    // left hanging by a failure.
    bindTask(
        this, m_services.repository.getDetail(m_id),
        [this](const std::optional<PurchaseOrderDetail>& detail) { showDetail(detail); },
        [this](const QString& error) {
            m_states->showError(PurchasingTexts::current().error, error);
            emit loaded();
        });
}

void PurchaseOrderDetailScreen::showDetail(const std::optional<PurchaseOrderDetail>& detail) {
    if (!detail) {
        // The flag marks the content as empty. The return comes before the sections are touched,
        // as there is no detail to fill them from.
        m_states->showContent(true);
        emit loaded();
        return;
    }
    m_sections.showBadge(
        new StatusPill(statusLookOfWire<PurchaseOrderStatus>(detail->order.order.status),
                       StatusPill::Size::large, m_sections.badgeRow));
    fillInfo(*detail);
    fillItems(*detail);
    // The status arrives as an optional. An empty one matches neither branch in fillActions, so
    // such an order is shown without buttons.
    fillActions(PurchaseOrderRepository::statusOf(detail->order.order));
    // The content is revealed only once all sections are filled, and loaded comes after that, so a
    // listener finds the rows and buttons in place.
    m_states->showContent(false);
    emit loaded();
}

void PurchaseOrderDetailScreen::fillInfo(const PurchaseOrderDetail& detail) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    const PurchaseOrder& order = detail.order.order;
    auto* body = new QWidget;
    QGridLayout* grid = factGrid(body, 10);
    addFactRow(grid, texts.poNumber, document_numbers::purchaseOrder(order), {},
               QStringLiteral("poNumberValue"), body);
    // When the supplier's name is not known, its id is shown so that the row still says which
    // supplier is meant.
    addFactRow(grid, texts.supplier, detail.supplierName.value_or(order.supplierId), {},
               QStringLiteral("supplierValue"), body);
    addFactRow(grid, texts.date, Formatters::date(order.date), QStringLiteral("calendar"),
               QStringLiteral("dateValue"), body);
    // The expected date and the notes get a row only when there is something to show. Notes that
    // are present but empty count as none.
    if (order.expectedDate)
        addFactRow(grid, texts.expectedDeliveryDate, Formatters::date(*order.expectedDate),
                   QStringLiteral("date-range"), QStringLiteral("expectedDateValue"), body);
    if (order.notes && !order.notes->isEmpty())
        addFactRow(grid, texts.notes, *order.notes, {}, QStringLiteral("notesValue"), body);
    addFactRow(grid, texts.grandTotal, Formatters::amount(order.totalAmount), {},
               QStringLiteral("totalValue"), body);
    auto* card = new LCard(body, texts.detailTitle);
    card->setObjectName(QStringLiteral("poInfoCard"));
    m_sections.replaceInfo(card);
}

namespace {

// A quantity as typed: without decimals when whole, else its shortest form.
QString poQuantityNumber(double quantity) {
    // 5.0 equals its truncated value and gives "5", while 2.5 does not and goes to
    // shortestRealText. The bound keeps the cast within the range of qint64, since casting a
    // larger double or an infinity would be undefined. NaN fails the first comparison and takes
    // the text path too.
    return quantity == std::trunc(quantity) && std::abs(quantity) < 1e15
               ? QString::number(qint64(quantity))
               : shortestRealText(quantity);
}

// A line's quantity as it was entered, with its unit and factor when it was a
// larger unit than the product's own ("5 Box x12").
QString poLineQuantity(const PurchaseOrderItem& item, const QHash<QString, QString>& unitNames) {
    const QString number = poQuantityNumber(item.quantity);
    // A unit id whose name was not delivered with the detail is treated like no unit at all: the
    // bare number is shown, not an id.
    if (!item.unitId || !unitNames.contains(*item.unitId))
        return number;
    // A missing factor counts as 1. The call below also passes on whether it was missing, so
    // unitEntry can tell that from a stored factor of 1. For 5 boxes of 12, number is "5", the
    // factor is 12 and the flag is false.
    const ProductUnit unit{.unitId = *item.unitId,
                           .unitName = unitNames.value(*item.unitId),
                           .factor = item.conversionFactor.value_or(1.0)};
    return PurchasingTexts::current().quantityInUnit.arg(
        number, PoItemSheet::unitEntry(unit, !item.conversionFactor));
}

} // namespace

QList<DocumentLineRow> PurchaseOrderDetailScreen::lineRows(const PurchaseOrderDetail& detail) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    QList<DocumentLineRow> rows;
    rows.reserve(detail.order.items.size());
    // The quantity appears twice in a row: as a plain number beside the unit price, and with its
    // unit in the quantity column. The amount is the line's stored total and is not worked out
    // again here. A product without a known name shows its id.
    for (const PurchaseOrderItem& item : detail.order.items)
        rows.append({.name = detail.productNames.value(item.productId, item.productId),
                     .detail = texts.priceTimesQuantity.arg(Formatters::amount(item.unitPrice),
                                                            poQuantityNumber(item.quantity)),
                     .quantity = poLineQuantity(item, detail.unitNames),
                     .amount = Formatters::amount(item.total)});
    return rows;
}

void PurchaseOrderDetailScreen::fillItems(const PurchaseOrderDetail& detail) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    m_lines->setLines(lineRows(detail));
    DocumentLinesBlock block(m_lines, {texts.productName, texts.quantity, texts.total},
                             QStringLiteral("poLines"));
    // Exactly one total is passed in, and the first() below relies on getting a label back for it.
    const QList<QLabel*> total = block.addTotals(
        texts.grandTotal,
        {{Formatters::amount(detail.order.order.totalAmount), QStringLiteral("itemsGrandTotal")}});
    look::setTone(total.first(), look::Tone::primary);
    // This counts lines, not quantities: two lines of 5 and 3 pieces give 2.
    auto* card = new LCard(block.widget(), texts.itemsCount.arg(detail.order.items.size()));
    card->setObjectName(QStringLiteral("poItemsCard"));
    m_sections.replaceItems(card);
}

void PurchaseOrderDetailScreen::fillActions(std::optional<PurchaseOrderStatus> status) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    // The widgets and the list are cleared together. m_buttons holds plain pointers, and setBusy
    // would otherwise reach buttons that are already gone.
    m_sections.clearActions();
    m_buttons.clear();
    // The order of the calls to add is the order on the page and in m_buttons. It matters beyond
    // looks, because setBusy shows the loading state on the first entry.
    const auto add = [&](const QString& label, const QString& name, LButtonVariant variant,
                         LButtonAccent accent, const QString& icon, std::function<void()> run) {
        auto* button = new LButton(label, variant, m_sections.actions);
        button->setObjectName(name);
        button->setAccent(accent);
        button->setIconName(icon);
        button->setFullWidth(true);
        connect(button, &QPushButton::clicked, this, std::move(run));
        m_sections.actions->layout()->addWidget(button);
        m_buttons.append(button);
    };
    if (status == PurchaseOrderStatus::draft) {
        add(texts.approve, QStringLiteral("approveButton"), LButtonVariant::primary,
            LButtonAccent::success, QStringLiteral("check-circle"),
            [this] { confirmAndRun(Action::approve); });
        // The button exists only if the router knows the edit path of this very order. The check
        // uses the full path and the push uses the route's name with the id, so the two must stay
        // in step.
        if (m_services.router.hasScreen(QStringLiteral("/purchase-orders/edit/") + m_id))
            add(texts.edit, QStringLiteral("editButton"), LButtonVariant::outlined,
                LButtonAccent::none, QStringLiteral("edit"), [this] {
                    m_services.router.pushNamed(QStringLiteral("purchase-order-edit"),
                                                {{QStringLiteral("id"), m_id}});
                });
        add(texts.deleteOrder, QStringLiteral("deleteButton"), LButtonVariant::outlined,
            LButtonAccent::error, QStringLiteral("delete"),
            [this] { confirmAndRun(Action::remove); });
    } else if (status == PurchaseOrderStatus::approved) {
        // Invoicing arrives with the purchase invoice screen.
        if (m_services.router.hasScreen(QStringLiteral("/purchase-orders/") + m_id +
                                        QStringLiteral("/invoice")))
            add(texts.createInvoice, QStringLiteral("createInvoiceButton"), LButtonVariant::primary,
                LButtonAccent::none, QStringLiteral("long-receipt"), [this] {
                    m_services.router.pushNamed(QStringLiteral("purchase-invoice"),
                                                {{QStringLiteral("id"), m_id}});
                });
        // Without an invoice screen this is the first button, and so the one that shows the
        // loading state.
        add(texts.markAsReceived, QStringLiteral("receiveButton"), LButtonVariant::outlined,
            LButtonAccent::none, QStringLiteral("truck"),
            [this] { confirmAndRun(Action::receive); });
        add(texts.cancel, QStringLiteral("cancelOrderButton"), LButtonVariant::outlined,
            LButtonAccent::error, QStringLiteral("cancel"),
            [this] { confirmAndRun(Action::cancel); });
    }
    m_sections.actions->setVisible(!m_buttons.isEmpty());
    // New buttons know nothing of an action still running, and a read may finish during one, so
    // the runner's state is applied to them at once.
    setBusy(isBusy());
}

QList<LButton*> PurchaseOrderDetailScreen::actionButtons() const {
    return m_buttons;
}

void PurchaseOrderDetailScreen::setBusy(bool busy) {
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        // All buttons are blocked while an action runs, but the loading state goes to the first
        // one, whichever action was started.
        m_buttons[i]->setActionEnabled(!busy);
        if (i == 0)
            m_buttons[i]->setLoading(busy);
    }
}

bool PurchaseOrderDetailScreen::isBusy() const {
    return m_runner->isBusy();
}

void PurchaseOrderDetailScreen::confirmAndRun(Action action) {
    PurchaseOrderRepository& repository = m_services.repository;
    const QString id = m_id;
    // The callable uses a copy of the id and a reference to the repository, and no member of the
    // screen. The repository has to outlive the action.
    m_runner->run(purchaseOrderAction(action), [&repository, id, action] {
        // The lambda's return type is deduced, so all four repository calls must return the same
        // type.
        switch (action) {
        case Action::approve:
            return repository.approve(id);
        case Action::receive:
            return repository.markReceived(id);
        case Action::cancel:
            return repository.cancel(id);
        case Action::remove:
            break;
        }
        return repository.remove(id);
    });
}
