/*
 * Offers the orders an invoice may start from and hands the chosen one to the caller. The model
 * watches the repository, filters each reading and announces it with rowsRead; the picker then
 * shows either the list or the empty label. A click or activation becomes picked, which the
 * sheet's opener turns into closing the sheet and calling onPicked. The delegate draws from the
 * model's typed rows, not from data().
 */
#include "features/purchasing/ui/widgets/invoice_order_picker.h"

#include "core/data/document_numbers.h"
#include "core/db/database.h"
#include "features/purchasing/data/purchasing_texts.h"
#include "features/purchasing/providers/invoice_order_choice.h"
#include "features/purchasing/ui/widgets/po_card_delegate.h"
#include "shared/theme/look.h"
#include "shared/widgets/data_label.h"
#include "shared/widgets/document_card_painting.h"
#include "shared/widgets/l_bottom_sheet.h"

#include <QLabel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// An order of the picker drawn as the order list draws it.
class InvoiceOrderDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference, not a copy, so the model must outlive any painting done through this
    // delegate.
    InvoiceOrderDelegate(const InvoiceOrderModel& model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model) {}

    // The same for every row, which the list's setUniformItemSizes(true) relies on: it measures
    // one item and applies that to the rest.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return document_card::sizeHint(PoCardDelegate::gap);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.isValid() && index.row() < m_model.rowCount())
            document_card::paint(painter, option,
                                 PoCardDelegate::contentOf(m_model.rowAt(index.row())));
    }

private:
    const InvoiceOrderModel& m_model;
};

} // namespace

// Subscribes to all orders and narrows them on each change, so an order that stops qualifying
// drops out at the next reading. Both handlers replace the rows, then set m_loaded, then emit, so
// a rowsRead listener finds rowCount() and loaded() already up to date.
InvoiceOrderModel::InvoiceOrderModel(PurchaseOrderRepository& orders, QObject* parent)
    : FollowingListModel(parent) {
    auto watch = orders.watchAll();
    auto* raw = watch.get();
    connect(raw, &WatchBase::changed, this, [this, raw] {
        // A watch without a value counts as an empty list. The order's id is the key that
        // identifies a row from one reading to the next.
        followRows(invoiceableOrders(raw->value().value_or(QList<PurchaseOrderListRow>())),
                   [](const PurchaseOrderListRow& row) { return row.order.id; });
        m_loaded = true;
        emit rowsRead();
    });
    // A failed read offers nothing.
    connect(raw, &WatchBase::failed, this, [this] {
        followRows({}, [](const PurchaseOrderListRow& row) { return row.order.id; });
        m_loaded = true;
        emit rowsRead();
    });
    // Ownership moves to the member only after connecting; the object itself stays put, so the raw
    // pointer captured above remains valid while the model holds the watch.
    m_watch = std::move(watch);
}

InvoiceOrderModel::~InvoiceOrderModel() = default;

QVariant InvoiceOrderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Cards are painted from rowAt(), so this number serves whatever asks the model for text, such
    // as assistive technology.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return document_numbers::purchaseOrder(m_rows.at(index.row()).order);
    return {};
}

InvoiceOrderPicker::InvoiceOrderPicker(PurchaseOrderRepository& orders, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("invoiceOrderPicker"));
    const PurchasingTexts& texts = PurchasingTexts::current();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 8);
    layout->addWidget(dataLabel(texts.selectOrderTitle, this, TextRole::heading));
    auto* rule = new QFrame(this);
    look::setComponent(rule, look::Component::divider);
    layout->addWidget(rule);
    m_model = new InvoiceOrderModel(orders, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("invoiceOrderList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setUniformItemSizes(true);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setModel(m_model);
    // setItemDelegate does not take ownership, so the list is made the parent to free the
    // delegate.
    m_list->setItemDelegate(new InvoiceOrderDelegate(*m_model, m_list));
    const auto pick = [this](const QModelIndex& index) {
        // The signal carries a reference into the model's rows, which a later reading may replace;
        // a receiver that keeps the order needs its own copy.
        if (index.isValid() && index.row() < m_model->rowCount())
            emit picked(m_model->rowAt(index.row()).order);
    };
    connect(m_list, &QListView::clicked, this, pick);
    connect(m_list, &QListView::activated, this, pick);
    layout->addWidget(m_list, 1);
    m_empty = dataLabel(texts.noData, this, TextRole::body, look::Tone::muted);
    m_empty->setObjectName(QStringLiteral("noOrders"));
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);
    connect(m_model, &InvoiceOrderModel::rowsRead, this, &InvoiceOrderPicker::render);
    // Needed once by hand, as rowsRead has not been emitted yet; without it the list and the empty
    // label would both show and share the height.
    render();
}

void InvoiceOrderPicker::render() {
    // Until the first read, as when none is offered.
    const bool none = m_model->rowCount() == 0;
    m_list->setVisible(!none);
    m_empty->setVisible(none);
}

LBottomSheet* openInvoiceOrderPicker(QWidget* host, PurchaseOrderRepository& orders,
                                     std::function<void(const PurchaseOrder&)> onPicked) {
    auto* sheet = new LBottomSheet(host, {.initial = 0.6, .smallest = 0.3, .largest = 0.9});
    sheet->setObjectName(QStringLiteral("invoiceOrderSheet"));
    auto* picker = new InvoiceOrderPicker(orders, sheet);
    sheet->contentLayout()->addWidget(picker, 1);
    // The sheet is the connection's context, so the handler that captures it cannot run after it
    // is destroyed.
    QObject::connect(picker, &InvoiceOrderPicker::picked, sheet,
                     [sheet, onPicked](const PurchaseOrder& order) {
                         // Dismissed before the callback, so anything onPicked opens or navigates
                         // to comes after the sheet was told to close.
                         sheet->dismiss();
                         onPicked(order);
                     });
    sheet->open();
    return sheet;
}
