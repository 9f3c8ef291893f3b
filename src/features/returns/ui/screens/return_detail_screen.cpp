#include "features/returns/ui/screens/return_detail_screen.h"

#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/returns/providers/return_lines.h"
#include "features/returns/ui/return_texts.h"
#include "features/returns/ui/widgets/return_status_badge.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_confirm_dialog.h"
#include "shared/widgets/message_bar.h"
#include "shared/widgets/screen_title.h"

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

} // namespace

ReturnDetailScreen::ReturnDetailScreen(ReturnRepository& repository, ReturnKind kind, QString id,
                                       QWidget* parent)
    : QWidget(parent)
    , m_repository(repository)
    , m_kind(kind)
    , m_id(std::move(id)) {
    setObjectName(kind == ReturnKind::sales ? QStringLiteral("salesReturnDetailScreen")
                                            : QStringLiteral("purchaseReturnDetailScreen"));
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
    if (m_kind == ReturnKind::sales) {
        bindTask(
            this, m_repository.getSalesReturnWithItems(m_id),
            [this](const std::optional<SalesReturnWithItems>& found) {
                if (!found)
                    return render(std::nullopt);
                const SalesReturn& r = found->salesReturn;
                render(Shown{r.returnNumber, r.status, r.returnDate, r.refundMethod, r.reason,
                             r.notes, r.totalAmount, shownLines(found->items)});
            },
            failed);
        return;
    }
    bindTask(
        this, m_repository.getPurchaseReturnWithItems(m_id),
        [this](const std::optional<PurchaseReturnWithItems>& found) {
            if (!found)
                return render(std::nullopt);
            const PurchaseReturn& r = found->purchaseReturn;
            render(Shown{r.returnNumber, r.status, r.returnDate, QString(), r.reason, r.notes,
                         r.totalAmount, shownLines(found->items)});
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

void ReturnDetailScreen::render(const std::optional<Shown>& shown) {
    const ReturnTexts& texts = ReturnTexts::current();
    m_status = shown ? shown->status : QString();
    if (!shown) {
        showMessage(texts.noData);
        emit loaded();
        return;
    }
    auto* host = new QWidget(m_scroll);
    host->setObjectName(QStringLiteral("detailBody"));
    auto* column = new QVBoxLayout(host);
    column->setSpacing(10);

    auto* header = new QFrame(host);
    header->setObjectName(QStringLiteral("headerCard"));
    look::setComponent(header, look::Component::card);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 14, 16, 14);
    auto* top = new QHBoxLayout;
    auto* number = plainLabel(shown->number, header, QStringLiteral("returnNumber"));
    look::setTextRole(number, TextRole::heading);
    alignToReadingStart(number);
    top->addWidget(number, 1);
    top->addWidget(makeReturnStatusBadge(shown->status, header));
    headerColumn->addLayout(top);
    headerColumn->addWidget(infoRow(texts.returnDate, Formatters::date(shown->returnDate), header));
    if (m_kind == ReturnKind::sales && !shown->refundMethod.isEmpty())
        headerColumn->addWidget(infoRow(texts.refundMethod, shown->refundMethod, header));
    if (shown->reason)
        headerColumn->addWidget(infoRow(texts.reason, *shown->reason, header));
    if (shown->notes)
        headerColumn->addWidget(infoRow(texts.notes, *shown->notes, header));
    column->addWidget(header);

    auto* heading = plainLabel(texts.returnItems, host);
    look::setTextRole(heading, TextRole::subheading);
    column->addWidget(heading);
    for (const ReturnItemInput& line : shown->lines) {
        auto* card = new QFrame(host);
        card->setObjectName(QStringLiteral("returnLine"));
        look::setComponent(card, look::Component::card);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 10, 14, 10);
        auto* words = new QVBoxLayout;
        auto* name = plainLabel(line.productName, card, QStringLiteral("lineName"));
        look::setTextRole(name, TextRole::body);
        auto* detail = plainLabel(returnLineDetail(line), card, QStringLiteral("lineDetail"));
        look::setText(detail, TextRole::caption, look::Tone::muted);
        alignToReadingStart(name);
        alignToReadingStart(detail);
        words->addWidget(name);
        words->addWidget(detail);
        row->addLayout(words, 1);
        auto* total = plainLabel(Formatters::amount(returnLineTotal(line)), card,
                                 QStringLiteral("lineTotal"));
        look::setTextRole(total, TextRole::label);
        row->addWidget(total);
        column->addWidget(card);
    }

    auto* totalCard = new QFrame(host);
    totalCard->setObjectName(QStringLiteral("totalCard"));
    look::setComponent(totalCard, look::Component::band);
    auto* totalRow = new QHBoxLayout(totalCard);
    totalRow->setContentsMargins(16, 14, 16, 14);
    auto* caption = plainLabel(texts.returnTotal, totalCard);
    look::setTextRole(caption, TextRole::label);
    totalRow->addWidget(caption, 1);
    auto* total =
        plainLabel(Formatters::amount(shown->total), totalCard, QStringLiteral("returnTotal"));
    look::setTextRole(total, TextRole::figureLarge);
    look::setTone(total, look::Tone::primary);
    totalRow->addWidget(total);
    column->addWidget(totalCard);

    if (shown->status == ReturnRepository::draft) {
        auto* approve = new LButton(texts.approveReturn, LButtonVariant::primary, host);
        approve->setObjectName(QStringLiteral("approveButton"));
        approve->setFullWidth(true);
        connect(approve, &QPushButton::clicked, this, &ReturnDetailScreen::approve);
        column->addWidget(approve);
    } else if (shown->status == ReturnRepository::approved) {
        auto* reverse = new LButton(texts.reverseReturn, LButtonVariant::outlined, host);
        reverse->setObjectName(QStringLiteral("reverseButton"));
        reverse->setAccent(LButtonAccent::error);
        reverse->setFullWidth(true);
        connect(reverse, &QPushButton::clicked, this, &ReturnDetailScreen::reverse);
        column->addWidget(reverse);
    }
    column->addStretch(1);
    // The scroll area deletes the body it showed before.
    m_scroll->setWidget(host);
    m_stack->setCurrentWidget(m_scroll);
    emit loaded();
}

void ReturnDetailScreen::approve() {
    act(true);
}

void ReturnDetailScreen::reverse() {
    act(false);
}

void ReturnDetailScreen::act(bool approving) {
    const ReturnTexts& texts = ReturnTexts::current();
    const QString title = approving ? texts.approveReturn : texts.reverseReturn;
    const QString done = approving ? texts.returnApproved : texts.returnReversed;
    const QString question = approving ? texts.approveQuestion : texts.reverseQuestion;
    if (!LConfirmDialog::show(this, question, title, texts.confirm, !approving))
        return;
    const bool sales = m_kind == ReturnKind::sales;
    auto task = approving ? (sales ? m_repository.approveSalesReturn(m_id)
                                   : m_repository.approvePurchaseReturn(m_id))
                          : (sales ? m_repository.reverseSalesReturn(m_id)
                                   : m_repository.reversePurchaseReturn(m_id));
    bindTask(
        this, std::move(task),
        [this, done] {
            MessageBar::show(this, done);
            load();
        },
        [this](const QString& error) { MessageBar::show(this, error); });
}
