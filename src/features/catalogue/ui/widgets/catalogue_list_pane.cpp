/*
 * Puts an optional search field above a body that shows one page at a time: loading, empty, error
 * or the list. The model's status picks the page, and its signal drives render(). Mouse clicks,
 * activation and the Delete key all leave through the one partClicked signal, so an owner handles
 * them in one place.
 */
#include "features/catalogue/ui/widgets/catalogue_list_pane.h"

#include "features/catalogue/providers/search_text.h"
#include "features/catalogue/ui/catalogue_texts.h"
#include "features/catalogue/ui/widgets/catalogue_list_model.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_loading_shimmer.h"
#include "shared/widgets/l_search_bar.h"

#include <QLabel>
#include <QListView>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

CatalogueListPane::CatalogueListPane(Look look, SearchText* search, QWidget* parent)
    : QWidget(parent) {
    m_model = new CatalogueListModel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a search no field is made, and searchBar() returns null.
    if (search) {
        // The search that filters the list is the one the field shows.
        m_search = new LSearchBar({}, LSearchBar::defaultDebounceMs, this);
        m_search->setObjectName(QStringLiteral("catalogueSearch"));
        m_search->setText(search->text());
        connect(m_search, &LSearchBar::searchChanged, search, &SearchText::setText);
        layout->addWidget(m_search);
    }
    buildBody(look);
    connect(m_model, &CatalogueListModel::statusChanged, this, &CatalogueListPane::render);
    // No status signal has come yet, so the first page is chosen by hand; a new model is loading,
    // which shows the shimmer.
    render();
}

void CatalogueListPane::buildBody(const Look& look) {
    m_body = new QStackedWidget(this);
    m_shimmer = new LLoadingShimmer(LShimmerType::list, 6, std::nullopt, m_body);
    m_empty = new LEmptyState(look.emptyIcon, look.emptyTitle, look.emptySubtitle, look.emptyAction,
                              look.onEmptyAction, m_body);
    m_empty->setObjectName(QStringLiteral("catalogueEmpty"));
    m_error = new QLabel(m_body);
    m_error->setObjectName(QStringLiteral("loadError"));
    // The message is shown literally, so characters in an error that look like markup are not
    // interpreted.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_view = new QListView(m_body);
    m_view->setObjectName(QStringLiteral("catalogueList"));
    m_view->setModel(m_model);
    m_delegate = new CatalogueRowDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setFrameShape(QFrame::NoFrame);
    // Lets the view take one row's size for all of them, so the delegate must give every row the
    // same height.
    m_view->setUniformItemSizes(true);
    // Without tracking, move events reach the view only while a button is pressed, and hovering
    // would go unnoticed.
    m_view->setMouseTracking(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(m_delegate, &CatalogueRowDelegate::partClicked, this,
            [this](const QModelIndex& index, CatalogueRowDelegate::Part part) {
                emit partClicked(index.row(), part);
            });
    connect(m_view, &QListView::activated, this, [this](const QModelIndex& index) {
        emit partClicked(index.row(), CatalogueRowDelegate::Part::row);
    });
    auto* remove = new QShortcut(QKeySequence::Delete, m_view);
    connect(remove, &QShortcut::activated, this, [this] {
        // With no current row there is nothing to remove, and row -1 must not reach the owner.
        if (m_view->currentIndex().isValid())
            emit partClicked(m_view->currentIndex().row(), CatalogueRowDelegate::Part::remove);
    });
    for (QWidget* page :
         {m_shimmer, m_empty, static_cast<QWidget*>(m_error), static_cast<QWidget*>(m_view)})
        m_body->addWidget(page);
    layout()->addWidget(m_body);
    // The body takes the spare height, and the search field keeps its own.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
}

void CatalogueListPane::render() {
    switch (m_model->status()) {
    case CatalogueListModel::Status::loading:
        m_body->setCurrentWidget(m_shimmer);
        break;
    case CatalogueListModel::Status::failed:
        m_error->setText(CatalogueTexts::current().errorLine(m_model->error()));
        m_body->setCurrentWidget(m_error);
        break;
    // An empty answer is still ready, so the row count decides between the empty state and the
    // list. This is why the model has to report its status after every setRows().
    case CatalogueListModel::Status::ready:
        m_body->setCurrentWidget(m_model->rowCount() == 0 ? m_empty
                                                          : static_cast<QWidget*>(m_view));
        break;
    }
}
