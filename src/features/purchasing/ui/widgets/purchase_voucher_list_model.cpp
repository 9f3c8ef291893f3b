/*
 * Lists vouchers from a live query supplied by the caller and paints each as a document card. The
 * model calls its source with a row limit, and each result either resets the rows (after a
 * restart) or is merged into them by voucher id. Scrolling raises the limit and swaps in a larger
 * query. The delegate reads rows straight from the model by index row, so its view must show that
 * same model, without a proxy that sorts or filters.
 */
#include "features/purchasing/ui/widgets/purchase_voucher_list_model.h"

#include "core/db/database.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/accounting/data/voucher_status.h"

PurchaseVoucherListModel::PurchaseVoucherListModel(Source source, QObject* parent)
    : FollowingListModel(parent)
    , m_source(std::move(source)) {
    restart();
}

PurchaseVoucherListModel::~PurchaseVoucherListModel() = default;

void PurchaseVoucherListModel::restart(Source source) {
    // An empty function tests false, which is how a plain restart() keeps the current source. The
    // constructor relies on this, so the source it is given must be callable.
    if (source)
        m_source = std::move(source);
    m_limit = pageSize;
    m_replace = true;
    m_growing = false;
    watchRows();
}

void PurchaseVoucherListModel::watchRows() {
    auto watch = m_source(m_limit);
    auto* raw = watch.get();
    // The handler reads through the raw pointer because m_watch is typed as a plain QObject, which
    // has no value(). The pointer can't dangle here: the connection ends when the watch is
    // destroyed.
    connect(raw, &WatchBase::changed, this, [this, raw] {
        const QList<Voucher> fresh = raw->value().value_or(QList<Voucher>());
        if (m_replace) {
            beginResetModel();
            m_rows = fresh;
            endResetModel();
        } else {
            followRows(fresh, [](const Voucher& v) { return v.id; });
        }
        m_replace = false;
        m_growing = false;
        m_error.clear();
        m_status = ListStatus::ready;
        emit statusChanged();
    });
    connect(raw, &WatchBase::failed, this, [this](const QString& message) {
        qCWarning(lcDb) << "voucher list query failed:" << message;
        m_growing = false;
        m_error = message;
        m_status = ListStatus::failed;
        emit statusChanged();
    });
    // The old watch is destroyed here, after its successor is connected, and its connections end
    // with it.
    m_watch = std::move(watch);
}

bool PurchaseVoucherListModel::canFetchMore(const QModelIndex& parent) const {
    // With 100 rows at limit 100 there may be more, so fetchMore() asks for 200; if 140 come back,
    // 140 is below 200 and paging stops. m_growing blocks a second request while one is pending.
    return !parent.isValid() && m_status == ListStatus::ready && !m_growing &&
           m_rows.size() >= m_limit;
}

void PurchaseVoucherListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent))
        return;
    m_limit += pageSize;
    m_growing = true;
    watchRows();
}

QVariant PurchaseVoucherListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_rows.at(index.row()).voucherNumber;
    return {};
}

PurchaseVoucherCardDelegate::PurchaseVoucherCardDelegate(const PurchaseVoucherListModel& model,
                                                         QString icon, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_icon(std::move(icon)) {}

document_card::Content PurchaseVoucherCardDelegate::contentOf(const Voucher& voucher,
                                                              const QString& icon) {
    // Line breaks and runs of spaces become single spaces, so "Paid \n rent" reads "Paid rent"; a
    // missing description gives an empty text.
    const QString narration = voucher.description.value_or(QString()).simplified();
    return {.icon = icon,
            .number = voucher.voucherNumber,
            .status = statusLookOfWire<VoucherStatus>(voucher.status),
            .partyIcon = QString(),
            .party = narration,
            .date = Formatters::date(voucher.voucherDate),
            .amount = Formatters::amount(voucher.totalAmount)};
}

QSize PurchaseVoucherCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return document_card::sizeHint(gap);
}

void PurchaseVoucherCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    if (index.isValid() && index.row() < m_model.rowCount())
        document_card::paint(painter, option, contentOf(m_model.rowAt(index.row()), m_icon));
}
