#include "features/pos/ui/widgets/pos_product_grid.h"

#include "features/pos/ui/pos_texts.h"
#include "features/pos/ui/widgets/pos_product_card_delegate.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/ui/models/product_list_model.h"
#include "shared/widgets/l_empty_state.h"
#include "shared/widgets/l_loading_shimmer.h"

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The cards' outer edges stand in by the page's margin, as the search field
// above them does.
constexpr int inset = 16;
constexpr int spacing = 10;
constexpr double cellAspect = 0.72;

// A list view whose cells stand `margin` pixels in from its sides, its scroll
// bar at the edge. (A list view's own contents margins move neither its
// viewport nor its cells.)
class InsetListView : public QListView {
public:
    InsetListView(int margin, QWidget* parent)
        : QListView(parent) {
        setViewportMargins(margin, 0, margin, 0);
    }
};

} // namespace

PosProductGrid::PosProductGrid(ProductListNotifier& list, ProductListModel& model, QWidget* parent)
    : QWidget(parent)
    , m_list(list)
    , m_model(model) {
    const PosTexts& texts = PosTexts::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    auto* shimmerPage = new QWidget(m_body);
    auto* shimmerLayout = new QVBoxLayout(shimmerPage);
    shimmerLayout->setContentsMargins(16, 16, 16, 16);
    m_shimmer = new LLoadingShimmer(LShimmerType::grid, 8, std::nullopt, shimmerPage);
    shimmerLayout->addWidget(m_shimmer);
    shimmerLayout->addStretch(1);
    m_empty = new LEmptyState(QStringLiteral("store"), texts.noProductsFound, {}, {}, {}, m_body);
    m_error = new QLabel(m_body);
    m_error->setObjectName("gridError");
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);

    // The cells' own margins make up the rest of the inset.
    m_view = new InsetListView(inset - spacing / 2, m_body);
    m_view->setObjectName("posProductGrid");
    m_delegate = new PosProductCardDelegate(m_view);
    m_view->setModel(&m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setViewMode(QListView::IconMode);
    m_view->setFlow(QListView::LeftToRight);
    m_view->setWrapping(true);
    m_view->setResizeMode(QListView::Adjust);
    m_view->setMovement(QListView::Static);
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setMouseTracking(true);
    m_view->viewport()->setAttribute(Qt::WA_Hover);
    m_view->setCursor(Qt::PointingHandCursor);
    m_view->setAutoFillBackground(false);
    m_view->viewport()->setAutoFillBackground(false);
    // Every tap adds, also the second of two quick ones (not taken as a
    // double click).
    m_view->viewport()->installEventFilter(this);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PosProductGrid::reportVisibleRows);
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &PosProductGrid::reportVisibleRows);

    for (QWidget* page :
         {shimmerPage, m_empty, static_cast<QWidget*>(m_error), static_cast<QWidget*>(m_view)})
        m_body->addWidget(page);
    layout->addWidget(m_body);
    connect(&m_list, &ProductListNotifier::changed, this, &PosProductGrid::render);
    render();
}

int PosProductGrid::columnsFor(int width) {
    if (width >= 900)
        return 4;
    if (width >= 600)
        return 3;
    return 2;
}

bool PosProductGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && index.isValid())
            emit productTapped(m_model.productAt(index.row()));
    }
    return QWidget::eventFilter(watched, event);
}

void PosProductGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCells();
}

void PosProductGrid::layoutCells() {
    const int columns = columnsFor(width());
    // The viewport less the scroll bar's room, so the columns never wrap.
    const int room = width() - 2 * (inset - spacing / 2) -
                     m_view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 1;
    const int cellWidth = std::max(60, room / columns);
    const int cardWidth = cellWidth - spacing;
    const int cellHeight = int(cardWidth / cellAspect) + spacing;
    m_view->setGridSize(QSize(cellWidth, cellHeight));
}

void PosProductGrid::reportVisibleRows() {
    const QRect shown = m_view->viewport()->rect();
    const QModelIndex top = m_view->indexAt(shown.topLeft() + QPoint(spacing, spacing));
    const QModelIndex bottom = m_view->indexAt(shown.bottomRight() - QPoint(spacing, spacing));
    if (top.isValid())
        m_list.setVisibleRows(top.row(), bottom.isValid() ? bottom.row() : m_model.rowCount() - 1);
}

void PosProductGrid::render() {
    const ProductListState& state = m_list.state();
    // An empty list read again after a write to the products (the first
    // sync's catalogue coming in) is not known to be empty yet.
    if (state.isLoading || (state.isRefreshing && state.products.isEmpty())) {
        m_body->setCurrentWidget(m_shimmer->parentWidget());
    } else if (!state.error.isEmpty() && state.products.isEmpty()) {
        m_error->setText(PosTexts::current().errorLine(state.error));
        m_body->setCurrentWidget(m_error);
    } else if (state.products.isEmpty()) {
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_view);
    }
}
