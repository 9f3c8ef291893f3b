/*
 * Joins a list model, its view and delegate, and an optional search field into one widget. The
 * search field writes to the shared SearchText and does not touch the model; the owner feeds the
 * model, whose status changes make render() update the body. Mouse clicks, activation and the
 * Delete key all leave through the partClicked() signal, with a row number in place of an index.
 */
#include "shared/widgets/master_list_pane.h"

#include "core/l10n/common_texts.h"
#include "shared/app/search_text.h"
#include "shared/widgets/l_list_body.h"
#include "shared/widgets/l_search_bar.h"
#include "shared/widgets/master_list_model.h"

#include <QListView>
#include <QShortcut>
#include <QVBoxLayout>

MasterListPane::MasterListPane(Look look, SearchText* search, QWidget* parent)
    : QWidget(parent) {
    m_model = new MasterListModel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a search text no field is made, so searchBar() returns null.
    if (search) {
        // The search that filters the list is the one the field shows.
        m_search = new LSearchBar({}, LSearchBar::defaultDebounceMs, this);
        m_search->setObjectName(QStringLiteral("masterSearch"));
        // The kept text goes in before the connection, so nothing emitted during this call is
        // written back to it.
        m_search->setText(search->text());
        connect(m_search, &LSearchBar::searchChanged, search, &SearchText::setText);
        layout->addWidget(m_search);
    }
    // Needs the model and the layout made above: it sets the one on the view and adds the body to
    // the other.
    buildBody(look);
    connect(m_model, &MasterListModel::statusChanged, this, &MasterListPane::render);
    // statusChanged() reports changes only, so the starting state has to be drawn by hand.
    render();
}

void MasterListPane::buildBody(const Look& look) {
    m_body = new LListBody({.icon = look.emptyIcon,
                            .title = look.emptyTitle,
                            .subtitle = look.emptySubtitle,
                            .action = look.emptyAction,
                            .onAction = look.onEmptyAction},
                           this);
    m_body->emptyState()->setObjectName(QStringLiteral("masterEmpty"));
    m_view = m_body->view();
    m_view->setObjectName(QStringLiteral("masterList"));
    m_view->setModel(m_model);
    m_delegate = new MasterRowDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    connect(m_delegate, &MasterRowDelegate::partClicked, this,
            [this](const QModelIndex& index, MasterRowDelegate::Part part) {
                emit partClicked(index.row(), part);
            });
    connect(m_view, &QListView::activated, this, [this](const QModelIndex& index) {
        emit partClicked(index.row(), MasterRowDelegate::Part::row);
    });
    auto* remove = new QShortcut(QKeySequence::Delete, m_view);
    connect(remove, &QShortcut::activated, this, [this] {
        // With no current line the index is invalid and its row would be -1.
        if (m_view->currentIndex().isValid())
            emit partClicked(m_view->currentIndex().row(), MasterRowDelegate::Part::remove);
    });
    layout()->addWidget(m_body);
    // The body takes the height the search field leaves. The cast holds because the constructor
    // installs a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(m_body, 1);
}

void MasterListPane::render() {
    m_body->render(m_model->status(), CommonTexts::current().errorLine(m_model->error()));
}
