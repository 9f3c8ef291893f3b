/*
 * Keeps four pages in a stack, made once, and switches between them. renderRead reduces the state
 * of a read to a status, and render picks the page for it. Nothing here listens to the model, so
 * the owner must render again when rows arrive or the last one goes.
 */
#include "shared/widgets/l_list_body.h"

#include "core/utils/log_categories.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_loading_shimmer.h"

#include <QLabel>
#include <QListView>

LListBody::LListBody(const Empty& empty, QWidget* parent)
    : QStackedWidget(parent) {
    m_shimmer = new LLoadingShimmer(LShimmerType::list, 6, std::nullopt, this);
    m_empty = new LEmptyState(empty.icon, empty.title, empty.subtitle, empty.action, empty.onAction,
                              this);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("loadError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_view = new QListView(this);
    m_view->setFrameShape(QFrame::NoFrame);
    // The view measures one row and takes its size for the rest, so the delegate must give all
    // rows the same height.
    m_view->setUniformItemSizes(true);
    // Reports mouse moves with no button held, which hover effects in a delegate depend on.
    m_view->setMouseTracking(true);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are as wide as the list: it scrolls up and down only.
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The casts give the braced list a single element type, which the loop needs. The first page
    // added becomes the current one, so the shimmer shows until the first render.
    for (QWidget* page :
         {m_shimmer, m_empty, static_cast<QWidget*>(m_error), static_cast<QWidget*>(m_view)})
        addWidget(page);
}

void LListBody::render(ListStatus status, const QString& errorLine) {
    switch (status) {
    case ListStatus::loading:
        setCurrentWidget(m_shimmer);
        break;
    case ListStatus::failed:
        qCDebug(lcUi) << "list shows its error:" << errorLine;
        m_error->setText(errorLine);
        setCurrentWidget(m_error);
        break;
    case ListStatus::ready: {
        // Rows are counted at the time of the call; a view without a model counts as empty.
        const bool empty = !m_view->model() || m_view->model()->rowCount() == 0;
        setCurrentWidget(empty ? m_empty : static_cast<QWidget*>(m_view));
        break;
    }
    }
}

// Loading wins over an error, and an error gives way to rows already there: with an error and
// hasRows true the status is ready, and the list stays in place of the error line.
void LListBody::renderRead(bool isLoading, const QString& error, bool hasRows) {
    if (isLoading)
        render(ListStatus::loading);
    else if (!error.isEmpty() && !hasRows)
        render(ListStatus::failed, error);
    else
        render(ListStatus::ready);
}
