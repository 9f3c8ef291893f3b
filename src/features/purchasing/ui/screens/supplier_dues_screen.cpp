/*
 * Lists supplier dues under a summary box that is computed from the same rows. The model reads the
 * repository and announces its changes of status; render() answers by choosing the busy, error or
 * content state and, when the rows are ready, works out the totals anew. The refresh button, the
 * refresh key and the Retry callback all restart the model, so the screen itself does no reading.
 * A click or an activation hands the row's supplier to the router.
 */
#include "features/purchasing/ui/screens/supplier_dues_screen.h"

#include "core/utils/formatters.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/providers/supplier_due_rules.h"
#include "features/purchasing/ui/widgets/supplier_due_delegate.h"
#include "features/purchasing/ui/widgets/supplier_dues_model.h"
#include "shared/router/router.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_page.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/load_state_stack.h"
#include "shared/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

SupplierDuesScreen::SupplierDuesScreen(Services services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("supplierDuesScreen"));
    const PurchasingTexts& texts = PurchasingTexts::current();
    m_model = new SupplierDuesModel(services.repository, this);
    auto* layout = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout;
    QLabel* title = addScreenTitle(layout, this, texts.supplierDuesReport);
    // addScreenTitle() was given the column layout; the label is taken out of it again so that it
    // can share a row with the refresh button. It stays a child of the screen meanwhile.
    layout->removeWidget(title);
    titleRow->addWidget(title, 1);
    // The desktop's pull to refresh: the button beside the title, and F5.
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setAutoRaise(true);
    refresh->setToolTip(texts.retry);
    refresh->setAccessibleName(texts.retry);
    look::setIcon(refresh, QStringLiteral("refresh"), look::Tone::normal);
    connect(refresh, &QToolButton::clicked, m_model, &SupplierDuesModel::restart);
    titleRow->addWidget(refresh);
    layout->addLayout(titleRow);

    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(12);
    m_summary = buildSummary();
    column->addWidget(m_summary);
    m_view = new QListView(content);
    m_view->setObjectName(QStringLiteral("supplierDuesList"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setUniformItemSizes(true);
    // Without tracking, the list gets mouse moves only while a button is held.
    m_view->setMouseTracking(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new SupplierDueDelegate(*m_model, m_view));
    connect(m_view, &QListView::clicked, this,
            [this](const QModelIndex& index) { openSupplier(index.row()); });
    connect(m_view, &QListView::activated, this,
            [this](const QModelIndex& index) { openSupplier(index.row()); });
    column->addWidget(m_view, 1);
    m_states = new LoadStateStack(
        content, new LLoadingShimmer(LShimmerType::list, 6), QStringLiteral("report"),
        texts.noSupplierDues, [this] { m_model->restart(); }, this);
    layout->addWidget(m_states, 1);
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, m_model, &SupplierDuesModel::restart);

    // Connected before the first render(), which shows the status the model already has; later
    // ones arrive by the signal. Both need m_states and the summary labels, so they come last.
    connect(m_model, &SupplierDuesModel::statusChanged, this, &SupplierDuesScreen::render);
    render();
}

QWidget* SupplierDuesScreen::buildSummary() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("duesSummary"));
    look::setComponent(box, look::Component::note);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 14, 16, 14);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(noteLabel(texts.totalOutstanding, box, TextRole::caption));
    m_total = noteLabel(QString(), box, TextRole::figureLarge);
    m_total->setObjectName(QStringLiteral("totalOutstanding"));
    words->addWidget(m_total);
    row->addLayout(words, 1);
    m_count = dataLabel(QString(), box, TextRole::tag);
    m_count->setObjectName(QStringLiteral("owingCount"));
    look::setComponent(m_count, look::Component::pill);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    return box;
}

void SupplierDuesScreen::render() {
    const PurchasingTexts& texts = PurchasingTexts::current();
    switch (m_model->status()) {
    case ListStatus::loading:
        m_states->showBusy();
        break;
    case ListStatus::failed:
        m_states->showError(texts.error, m_model->error());
        break;
    case ListStatus::ready: {
        // Counted over the rows the model holds now; while loading or after a failure the summary
        // keeps its former figures.
        const supplier_dues::Totals totals = supplier_dues::totalsOf(m_model->rows());
        // Red while anything is owed in all, green otherwise.
        const Hue hue = supplier_dues::owing(totals.total) ? Hue::red : Hue::green;
        look::setHue(m_summary, hue);
        look::setHue(m_count, hue);
        // The sign is dropped: -50 reads as 50.
        m_total->setText(Formatters::amount(std::abs(totals.total)));
        m_count->setText(texts.suppliersWithDues(totals.owingCount));
        // True swaps the summary and the list for the notice that there are no dues.
        m_states->showContent(m_model->rowCount() == 0);
        break;
    }
    }
    // Runs after each of the branches, loading included, so a listener that needs the figures has
    // to look at the model's status as well.
    emit rendered();
}

void SupplierDuesScreen::openSupplier(int row) {
    // Guards against an invalid index, whose row is -1, and against an outdated row from an
    // outside caller, since the method is public.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const SupplierDueSummary& due = m_model->rowAt(row);
    // The name travels with the id, so the next page can have a title before it has read anything.
    m_services.router.pushNamed(QStringLiteral("supplier-due-detail"),
                                {{QStringLiteral("id"), due.contactId}}, {}, due.name);
}
