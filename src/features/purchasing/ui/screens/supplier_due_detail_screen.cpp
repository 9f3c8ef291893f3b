/*
 * Shows one supplier's account statement and keeps it current. reload() shows the busy state and
 * starts a watch on the repository; each value the watch delivers goes to showStatement(), which
 * fills the balance box and the lines, and a failure goes to the error state. The Retry callback
 * and the refresh key both come back to reload(). The last statement is kept as a member, because
 * openLine() turns a row number into a voucher through it, so the rows shown and the kept lines
 * must stay in the same order.
 */
#include "features/purchasing/ui/screens/supplier_due_detail_screen.h"

#include "core/db/database.h"
#include "core/utils/formatters.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/providers/supplier_due_rules.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_lines.h"
#include "shared/widgets/document_page.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_card.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/screen_title.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A debit or a credit of a line: "-" when there is none.
QString dueLineAmount(double amount) {
    // Zero, a negative amount and NaN all fail the comparison and give the dash; 250 is formatted
    // as an amount.
    return amount > 0 ? Formatters::amount(amount) : QStringLiteral("-");
}

} // namespace

SupplierDueDetailScreen::SupplierDueDetailScreen(Services services, QString contactId,
                                                 QString title, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_contactId(std::move(contactId)) {
    setObjectName(QStringLiteral("supplierDueDetailScreen"));
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* layout = new QVBoxLayout(this);
    LButton* pay = addScreenHeader(layout, this, title.isEmpty() ? texts.supplierDuesReport : title,
                                   texts.newPayment, QStringLiteral("newPaymentButton"));
    pay->setVisible(services.router.hasScreen(QStringLiteral("/supplier-payment")));
    connect(pay, &QPushButton::clicked, this,
            [this] { m_services.router.pushNamed(QStringLiteral("supplier-payment")); });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 16);
    column->setSpacing(12);
    // Both builders return a widget without a parent; adding it to the column, which is content's
    // layout, makes content its owner.
    m_header = buildBalanceHeader();
    column->addWidget(m_header);
    column->addWidget(buildLinesCard());
    column->addStretch(1);
    scroll->setWidget(content);
    m_states = new LoadStateStack(
        scroll, new LLoadingShimmer(LShimmerType::list, 6), QStringLiteral("report"),
        texts.noTransactions, [this] { reload(); }, this);
    layout->addWidget(m_states, 1);
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, &SupplierDueDetailScreen::reload);
    // Comes last: it needs m_states at once, and the watch's answers write to the labels and lines
    // built above.
    reload();
}

// m_watch is destroyed with the members, before QWidget deletes the child widgets, so no watch is
// left to report to them.
SupplierDueDetailScreen::~SupplierDueDetailScreen() = default;

QWidget* SupplierDueDetailScreen::buildBalanceHeader() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("balanceHeader"));
    look::setComponent(box, look::Component::note);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 14);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(noteLabel(texts.outstandingBalance, box, TextRole::caption));
    m_balance = noteLabel(QString(), box, TextRole::figureLarge);
    m_balance->setObjectName(QStringLiteral("balanceValue"));
    words->addWidget(m_balance);
    row->addLayout(words, 1);
    m_badge = dataLabel(QString(), box, TextRole::tag);
    m_badge->setObjectName(QStringLiteral("balanceBadge"));
    look::setComponent(m_badge, look::Component::pill);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    return box;
}

QWidget* SupplierDueDetailScreen::buildLinesCard() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // The captions stand over the lines' columns (3 : 1 : 1 : 1) whatever
    // the lines' state.
    auto* captions = new QGridLayout;
    captions->setContentsMargins(0, 0, 0, 0);
    captions->setHorizontalSpacing(12);
    const QStringList words{texts.voucherDate, texts.debit, texts.credit, texts.balance};
    for (int i = 0; i < words.size(); ++i) {
        QLabel* caption = dataLabel(words[i], body, TextRole::caption, look::Tone::muted);
        alignData(caption, i == 0   ? Qt::AlignLeading
                           : i == 1 ? Qt::AlignHCenter
                                    : Qt::AlignTrailing);
        captions->addWidget(caption, 0, i);
        captions->setColumnStretch(i, i == 0 ? 3 : 1);
    }
    column->addLayout(captions);
    m_lines = new DocumentLinesModel(this);
    auto* view = new DocumentLinesView(m_lines, body);
    view->setObjectName(QStringLiteral("supplierLines"));
    connect(view, &QListView::clicked, this,
            [this](const QModelIndex& index) { openLine(index.row()); });
    m_linesView = view;
    column->addWidget(view);
    m_noLines = new LEmptyState(QStringLiteral("report"), texts.noTransactions, {}, {}, {}, body);
    m_noLines->setObjectName(QStringLiteral("noTransactions"));
    column->addWidget(m_noLines);
    return new LCard(body);
}

void SupplierDueDetailScreen::reload() {
    m_states->showBusy();
    auto watch = m_services.repository.watchStatement(m_contactId);
    auto* raw = watch.get();
    // The lambda may hold the bare pointer because m_watch comes to own the watch, and the
    // connections die with it. A change signal without a value leaves the page as it is.
    connect(raw, &WatchBase::changed, this, [this, raw] {
        if (raw->value())
            showStatement(*raw->value());
    });
    connect(raw, &WatchBase::failed, this, [this](const QString& message) {
        m_states->showError(PurchasingTexts::current().error, message);
        emit rendered();
    });
    // The assignment destroys the previous watch, so after a second reload() an answer of the
    // first can no longer overwrite the page. Moving the pointer leaves the object where it is, so
    // raw and the connections stay valid.
    m_watch = std::move(watch);
}

void SupplierDueDetailScreen::showStatement(const SupplierStatement& statement) {
    const PurchasingTexts& texts = PurchasingTexts::current();
    m_statement = statement;
    // The same rule colours the total on the dues list, so both pages judge a balance alike.
    const bool owing = supplier_dues::owing(statement.balance);
    const Hue hue = owing ? Hue::red : Hue::green;
    look::setHue(m_header, hue);
    look::setHue(m_badge, hue);
    // The sign is dropped, as the hue and the badge carry the meaning: 120 and -120 both read as
    // 120.
    m_balance->setText(Formatters::amount(std::abs(statement.balance)));
    m_badge->setText(owing ? texts.owes : texts.settled);

    QList<DocumentLineRow> rows;
    for (qsizetype i = 0; i < statement.lines.size(); ++i) {
        const SupplierTransaction& line = statement.lines[i];
        // value() gives 0 for an index past the end, so a statement with fewer balances than lines
        // is not read out of bounds.
        const double after = statement.runningBalances.value(i);
        // The row's field names are borrowed: the debit goes in quantity, the credit in price and
        // the balance after the line in amount. The captions in buildLinesCard() must keep to the
        // order in which the view places these.
        rows.append({.name = line.voucherNumber,
                     .detail = Formatters::date(line.date),
                     .quantity = dueLineAmount(line.debit),
                     .amount = Formatters::amount(std::abs(after)),
                     .price = dueLineAmount(line.credit),
                     .note = line.voucherType,
                     // A payment's lines stand out from the invoices'.
                     .noteHue = line.voucherType == QLatin1String("PV") ? Hue::red : Hue::blue});
    }
    m_lines->setLines(rows);
    m_linesView->setVisible(!rows.isEmpty());
    m_noLines->setVisible(rows.isEmpty());
    // False means not empty, even without lines: the balance box stays in view and m_noLines tells
    // of the gap inside the card.
    m_states->showContent(false);
    emit rendered();
}

void SupplierDueDetailScreen::openLine(int row) {
    // Before the first statement arrives the kept lines are empty, so each row is refused.
    if (row < 0 || row >= m_statement.lines.size())
        return;
    // Vouchers open once their page exists.
    const QString id = m_statement.lines[row].voucherId;
    if (m_services.router.hasScreen(QStringLiteral("/vouchers/") + id))
        m_services.router.pushNamed(QStringLiteral("voucher-detail"), {{QStringLiteral("id"), id}});
}
