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
#include "shared/widgets/l_button.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/status_pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int infoLabelWidth = 120;

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// A stored return's lines (sales or purchase items alike) as the screen
// shows them; the tax is what the line's total holds above its price.
template <typename Item> QList<ReturnItemInput> shownLines(const QList<Item>& items) {
    QList<ReturnItemInput> lines;
    lines.reserve(items.size());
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
    m_lines = new DocumentLinesModel(this);
    // The returns' errors are shown as they stand, a refusal in its text form.
    m_runner = new ActionRunner(this, {.router = m_services.router,
                                       .failureTexts =
                                           [] {
                                               return ActionFailureTexts{{}, QStringLiteral("%1")};
                                           },
                                       .setBusy =
                                           [this](bool busy) {
                                               if (m_action) {
                                                   m_action->setActionEnabled(!busy);
                                                   m_action->setLoading(busy);
                                               }
                                           },
                                       .reload = [this] { load(); }});
    const ReturnTexts& texts = ReturnTexts::current();
    auto* layout = new QVBoxLayout(this);
    auto* title =
        new QLabel(kind == ReturnKind::sales ? texts.salesReturns : texts.purchaseReturns, this);
    styleScreenTitle(title);
    layout->addWidget(title);
    m_stack = new QStackedWidget(this);
    m_message = plainLabel(QString(), m_stack, QStringLiteral("detailMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    look::setTone(m_message, look::Tone::muted);
    m_stack->addWidget(m_message);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_stack->addWidget(m_scroll);
    layout->addWidget(m_stack, 1);
    showMessage(QString());
    load();
}

bool ReturnDetailScreen::isBusy() const {
    return m_runner->isBusy();
}

void ReturnDetailScreen::showMessage(const QString& text) {
    m_message->setText(text);
    m_stack->setCurrentWidget(m_message);
}

void ReturnDetailScreen::load() {
    const auto failed = [this](const QString& error) {
        qCWarning(lcUi).noquote() << "ReturnDetailScreen: read failed:" << error;
        showMessage(error);
        emit loaded();
    };
    ReturnRepository& repository = m_services.repository;
    if (m_kind == ReturnKind::sales) {
        bindTask(
            this, repository.getSalesReturnWithItems(m_id),
            [this](const std::optional<SalesReturnWithItems>& found) {
                if (!found)
                    return render(std::nullopt);
                const SalesReturn& r = found->salesReturn;
                render(Shown{r.returnNumber, r.status, ReturnRepository::statusOf(r), r.returnDate,
                             r.refundMethod, r.reason, r.notes, r.totalAmount,
                             shownLines(found->items)});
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
            render(Shown{r.returnNumber, r.status, ReturnRepository::statusOf(r), r.returnDate,
                         QString(), r.reason, r.notes, r.totalAmount, shownLines(found->items)});
        },
        failed);
}

QWidget* ReturnDetailScreen::infoRow(const QString& label, const QString& value, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("infoRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    auto* caption = plainLabel(label, row, QStringLiteral("infoLabel"));
    caption->setFixedWidth(infoLabelWidth);
    caption->setAlignment(Qt::AlignTop);
    alignToReadingStart(caption);
    look::setText(caption, TextRole::caption, look::Tone::muted);
    auto* shown = plainLabel(value, row, QStringLiteral("infoValue"));
    shown->setWordWrap(true);
    shown->setAlignment(Qt::AlignTop);
    alignToReadingStart(shown);
    look::setTextRole(shown, TextRole::body);
    line->addWidget(caption);
    line->addWidget(shown, 1);
    return row;
}

QWidget* ReturnDetailScreen::buildHeader(const Shown& shown, QWidget* parent) {
    const ReturnTexts& texts = ReturnTexts::current();
    auto* header = new QFrame(parent);
    header->setObjectName(QStringLiteral("headerCard"));
    look::setComponent(header, look::Component::card);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 14, 16, 14);
    auto* top = new QHBoxLayout;
    auto* number = plainLabel(shown.number, header, QStringLiteral("returnNumber"));
    look::setTextRole(number, TextRole::heading);
    alignToReadingStart(number);
    top->addWidget(number, 1);
    auto* pill = new StatusPill(statusLookOfWire<ReturnStatus>(shown.statusText),
                                StatusPill::Size::large, header);
    pill->setObjectName(QStringLiteral("returnStatusBadge"));
    top->addWidget(pill);
    headerColumn->addLayout(top);
    headerColumn->addWidget(infoRow(texts.returnDate, Formatters::date(shown.returnDate), header));
    if (m_kind == ReturnKind::sales && !shown.refundMethod.isEmpty())
        headerColumn->addWidget(infoRow(texts.refundMethod, shown.refundMethod, header));
    if (shown.reason)
        headerColumn->addWidget(infoRow(texts.reason, *shown.reason, header));
    if (shown.notes)
        headerColumn->addWidget(infoRow(texts.notes, *shown.notes, header));
    return header;
}

QWidget* ReturnDetailScreen::buildLines(const Shown& shown, QWidget* parent) {
    const ReturnTexts& texts = ReturnTexts::current();
    auto* section = new QWidget(parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* heading = plainLabel(texts.returnItems, section);
    look::setTextRole(heading, TextRole::subheading);
    column->addWidget(heading);
    m_lines->setLines(returnLineRows(shown.lines));
    auto* view = new DocumentLinesView(m_lines, section);
    view->setObjectName(QStringLiteral("returnLines"));
    column->addWidget(view);

    auto* totalCard = new QFrame(section);
    totalCard->setObjectName(QStringLiteral("totalCard"));
    look::setComponent(totalCard, look::Component::band);
    auto* totalRow = new QHBoxLayout(totalCard);
    totalRow->setContentsMargins(16, 14, 16, 14);
    auto* caption = plainLabel(texts.returnTotal, totalCard);
    look::setTextRole(caption, TextRole::label);
    totalRow->addWidget(caption, 1);
    auto* total =
        plainLabel(Formatters::amount(shown.total), totalCard, QStringLiteral("returnTotal"));
    look::setTextRole(total, TextRole::figureLarge);
    look::setTone(total, look::Tone::primary);
    totalRow->addWidget(total);
    column->addWidget(totalCard);
    return section;
}

void ReturnDetailScreen::addAction(const Shown& shown, QWidget* parent) {
    const ReturnTexts& texts = ReturnTexts::current();
    m_action = nullptr;
    if (!shown.status)
        return;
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
    case ReturnStatus::reversed:
        return;
    }
    m_action->setFullWidth(true);
    parent->layout()->addWidget(m_action);
}

void ReturnDetailScreen::render(const std::optional<Shown>& shown) {
    m_status = shown ? shown->status : std::nullopt;
    if (!shown) {
        showMessage(ReturnTexts::current().noData);
        emit loaded();
        return;
    }
    auto* host = new QWidget(m_scroll);
    host->setObjectName(QStringLiteral("detailBody"));
    auto* column = new QVBoxLayout(host);
    column->setSpacing(10);
    column->addWidget(buildHeader(*shown, host));
    column->addWidget(buildLines(*shown, host));
    addAction(*shown, host);
    column->addStretch(1);
    // The scroll area deletes the body it showed before (and its button).
    m_scroll->setWidget(host);
    m_stack->setCurrentWidget(m_scroll);
    emit loaded();
}

void ReturnDetailScreen::approve() {
    ReturnRepository& repository = m_services.repository;
    const QString id = m_id;
    const bool sales = m_kind == ReturnKind::sales;
    m_runner->run(returnAction(true), [&repository, id, sales] {
        return sales ? repository.approveSalesReturn(id) : repository.approvePurchaseReturn(id);
    });
}

void ReturnDetailScreen::reverse() {
    ReturnRepository& repository = m_services.repository;
    const QString id = m_id;
    const bool sales = m_kind == ReturnKind::sales;
    m_runner->run(returnAction(false), [&repository, id, sales] {
        return sales ? repository.reverseSalesReturn(id) : repository.reversePurchaseReturn(id);
    });
}
