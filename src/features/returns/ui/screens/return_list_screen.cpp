/*
 * Builds the list page for one kind of return and joins its parts through signals. A tapped chip
 * writes the status to the filter handed in with the services; the filter's changed signal makes
 * the model query again and the chips redraw, and the model's statusChanged makes the body redraw.
 * The choice is held in the filter alone, so chips and model cannot disagree about it. Row taps
 * and the add button end in a named route chosen by the kind.
 */
#include "features/returns/ui/screens/return_list_screen.h"

#include "features/returns/data/return_texts.h"
#include "features/returns/ui/widgets/return_card_delegate.h"
#include "features/returns/ui/widgets/return_list_model.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/l_button.h"
#include "shared/widgets/l_chip.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/screen_title.h"
#include "shared/widgets/status_chips.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

ReturnListScreen::ReturnListScreen(Services services, ReturnKind kind, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_kind(kind) {
    const bool sales = kind == ReturnKind::sales;
    setObjectName(sales ? QStringLiteral("salesReturnListScreen")
                        : QStringLiteral("purchaseReturnListScreen"));
    const ReturnTexts& texts = ReturnTexts::current();
    m_model =
        new ReturnListModel(services.repository, services.contacts, kind, services.filter, this);
    auto* layout = new QVBoxLayout(this);
    LButton* add = addScreenHeader(layout, this, sales ? texts.salesReturns : texts.purchaseReturns,
                                   texts.newReturn, QStringLiteral("addReturnButton"));
    // The button is hidden when the router has no create screen for this kind. The test goes by
    // path while openCreate() pushes by name, so a change to the route has to reach both places.
    add->setVisible(services.router.hasScreen(sales ? QStringLiteral("/returns/sales/create")
                                                    : QStringLiteral("/returns/purchase/create")));
    connect(add, &QPushButton::clicked, this, &ReturnListScreen::openCreate);

    m_chips = new LChipRow(this);
    m_chips->setObjectName(QStringLiteral("returnStatusChips"));
    connect(m_chips, &LChipRow::chipTapped, this, [this](const QString& key) {
        // "View All" (no status) alone clears the choice.
        m_services.filter.setStatus(statusFromWire<ReturnStatus>(key));
        // Drawn here as well as on the filter's changed signal, so the chips match the held status
        // even after a tap that leaves it as it was.
        renderChips();
    });
    // The desktop's pull to refresh: the button at the chips' end, and F5.
    auto* chipsRow = new QHBoxLayout;
    chipsRow->addWidget(m_chips, 1);
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setAutoRaise(true);
    refresh->setToolTip(texts.retry);
    refresh->setAccessibleName(texts.retry);
    look::setIcon(refresh, QStringLiteral("refresh"), look::Tone::normal);
    connect(refresh, &QToolButton::clicked, m_model, &ReturnListModel::restart);
    chipsRow->addWidget(refresh);
    layout->addLayout(chipsRow);

    m_body = new LListBody({.icon = QStringLiteral("assignment-return"),
                            .title = sales ? texts.noSalesReturns : texts.noPurchaseReturns},
                           this);
    m_body->emptyState()->setObjectName(QStringLiteral("returnsEmpty"));
    m_view = m_body->view();
    m_view->setObjectName(QStringLiteral("returnList"));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ReturnCardDelegate(*m_model, m_view));
    connect(m_view, &QListView::clicked, this,
            [this](const QModelIndex& index) { openReturn(index.row()); });
    connect(m_view, &QListView::activated, this,
            [this](const QModelIndex& index) { openReturn(index.row()); });
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, m_model, &ReturnListModel::restart);
    layout->addWidget(m_body, 1);

    connect(m_model, &ReturnListModel::statusChanged, this, &ReturnListScreen::render);
    // The filter outlives the screen; with the screen as receiver, Qt drops this connection when
    // the screen is destroyed.
    connect(&services.filter, &ListFilterBase::changed, this, &ReturnListScreen::renderChips);
    // The model began reading in its constructor, before the connections above existed, so the
    // first state has to be drawn by hand.
    renderChips();
    render();
}

void ReturnListScreen::renderChips() {
    showStatusChips(*m_chips, ReturnTexts::current().viewAll, m_services.filter.status());
}

// The message is put together in every state, but it carries a cause only from a failed read until
// the next result, which empties the model's error. The status passed with it tells the body which
// state holds.
void ReturnListScreen::render() {
    const ReturnTexts& texts = ReturnTexts::current();
    m_body->render(m_model->status(), texts.error + QStringLiteral(": ") + m_model->error());
}

// Rows are positions in the model at this moment, and callers may pass any number, so the range is
// checked before rowAt(). The return's id is what travels to the detail route.
void ReturnListScreen::openReturn(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_services.router.pushNamed(m_kind == ReturnKind::sales
                                    ? QStringLiteral("sales-return-detail")
                                    : QStringLiteral("purchase-return-detail"),
                                {{QStringLiteral("id"), m_model->rowAt(row).id}});
}

void ReturnListScreen::openCreate() {
    m_services.router.pushNamed(m_kind == ReturnKind::sales
                                    ? QStringLiteral("sales-return-create")
                                    : QStringLiteral("purchase-return-create"));
}
