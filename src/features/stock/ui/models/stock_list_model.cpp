/*
 * Presents the products held by the list notifier as rows, keeping no copy of them: rowCount and
 * data read the notifier's state directly, and its signals are passed on as the model's own. What
 * the model does hold is which products are expanded and the variants read for them, keyed by
 * product id, so both survive rows moving. Expanding a card starts an asynchronous read whose
 * answer is stored only if the card is open when it arrives.
 */
#include "features/stock/ui/models/stock_list_model.h"

#include "core/utils/bound_task.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/stock/providers/stock_providers.h"

#include <QGuiApplication>

StockListModel::StockListModel(ProductListNotifier& list, LowStockThresholdNotifier& threshold,
                               VariantReader variants, QObject* parent)
    : QAbstractListModel(parent)
    , m_list(list)
    , m_threshold(threshold)
    , m_readVariants(std::move(variants)) {
    // Rows are counted from the live state, so the notifier must announce a change before its list
    // changes and confirm it after; otherwise the view's row count and the model's disagree.
    connect(&list, &ProductListNotifier::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&list, &ProductListNotifier::rowsInserted, this, [this] { endInsertRows(); });
    connect(&list, &ProductListNotifier::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&list, &ProductListNotifier::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&list, &ProductListNotifier::rowsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&list, &ProductListNotifier::rowsReset, this, [this] { endResetModel(); });
    connect(&list, &ProductListNotifier::rowsUpdated, this,
            [this](int first, int last) { emit dataChanged(index(first), index(last)); });
    connect(&threshold, &LowStockThresholdNotifier::changed, this, [this] {
        // An empty list has no first or last row to name. Only the level depends on the threshold,
        // so the other roles are left alone.
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1), {LevelRole});
    });
}

int StockListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_list.state().products.size());
}

const Product& StockListModel::productAt(int row) const {
    return m_list.state().products.at(row);
}

QString StockListModel::displayName(const Product& product) {
    const bool rtl = QGuiApplication::layoutDirection() == Qt::RightToLeft ||
                     QLocale().textDirection() == Qt::RightToLeft;
    return rtl && product.nameAr && !product.nameAr->isEmpty() ? *product.nameAr : product.name;
}

QVariant StockListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Product& product = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayName(product);
    case IdRole:
        return product.id;
    case PurchasePriceRole:
        return product.purchasePrice;
    case StockValueRole:
        return product.quantity * product.purchasePrice;
    case QuantityRole:
        return product.quantity;
    case LevelRole:
        return int(productStockLevel(product.quantity, m_threshold.state()));
    case HasVariantsRole:
        return product.hasVariants;
    case ExpandedRole:
        return m_expanded.contains(product.id);
    case VariantsLoadingRole:
        // An expanded card without an entry is still loading; an entry holding an empty list
        // counts as read.
        return m_expanded.contains(product.id) && !m_variants.contains(product.id);
    case VariantsRole:
        return QVariant::fromValue(m_variants.value(product.id));
    default:
        return {};
    }
}

bool StockListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_list.state().canLoadMore();
}

void StockListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        m_list.loadMore();
}

void StockListModel::toggleExpanded(int row) {
    // The id is copied because the row may have moved or gone when the read answers.
    const QString id = productAt(row).id;
    // Dropping the earlier variants makes a reopened card show as loading until the new read ends.
    m_variants.remove(id);
    if (m_expanded.remove(id)) {
        emit dataChanged(index(row), index(row));
        emit heightsChanged();
        return;
    }
    m_expanded.insert(id);
    emit dataChanged(index(row), index(row));
    emit heightsChanged();
    bindTask(
        this, m_readVariants(id),
        [this, id](const QList<ProductVariant>& variants) {
            // The card was closed while the read ran, so its answer is not kept.
            if (!m_expanded.contains(id))
                return;
            m_variants.insert(id, variants);
            rowOfIdChanged(id);
        },
        [this, id](const QString&) {
            // A failed read shows as a card without variants.
            if (!m_expanded.contains(id))
                return;
            m_variants.insert(id, {});
            rowOfIdChanged(id);
        });
}

void StockListModel::rowOfIdChanged(const QString& id) {
    const QList<Product>& products = m_list.state().products;
    // The row is searched for anew; if the product is no longer loaded, no signal is sent.
    for (int row = 0; row < products.size(); ++row) {
        if (products[row].id == id) {
            emit dataChanged(index(row), index(row));
            emit heightsChanged();
            return;
        }
    }
}
