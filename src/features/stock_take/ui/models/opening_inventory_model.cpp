/*
 * Shows the product list's rows to a Qt view without copying them: row n is product n of the
 * notifier's state. The notifier's signals are passed on as the model's own begin and end calls.
 * Variants are read apart, in one batch for the whole list, into m_variants, and fieldsAt() joins
 * product, variants and pending edits. A typed quantity goes through report() to the edits, whose
 * changed signal then refreshes the rows. The list, edits and repository are held by reference and
 * must outlive the model.
 */
#include "features/stock_take/ui/models/opening_inventory_model.h"

#include "core/db/database.h"
#include "core/utils/bound_task.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/stock/ui/models/stock_list_model.h"
#include "features/stock_take/data/opening_inventory_repository.h"
#include "features/stock_take/providers/opening_inventory_edits.h"

#include <QTimer>

OpeningInventoryModel::OpeningInventoryModel(ProductListNotifier& list,
                                             OpeningInventoryEdits& edits,
                                             OpeningInventoryRepository& repository, Database& db,
                                             QObject* parent)
    : QAbstractListModel(parent)
    , m_list(list)
    , m_edits(edits)
    , m_repository(repository) {
    // rowCount() reads the list live, so the begin call has to come before the list changes and
    // the end call after it; otherwise the view sees a count that does not fit the announced rows.
    connect(&list, &ProductListNotifier::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&list, &ProductListNotifier::rowsInserted, this, [this] {
        endInsertRows();
        readVariants();
    });
    connect(&list, &ProductListNotifier::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&list, &ProductListNotifier::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&list, &ProductListNotifier::rowsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&list, &ProductListNotifier::rowsReset, this, [this] {
        endResetModel();
        readVariants();
    });
    connect(&list, &ProductListNotifier::rowsUpdated, this, [this](int first, int last) {
        emit dataChanged(index(first), index(last));
        readVariants();
    });
    // The signal does not say which product was edited, so all rows are refreshed.
    connect(&edits, &OpeningInventoryEdits::changed, this, &OpeningInventoryModel::allRowsChanged);
    connect(&db, &Database::tablesChanged, this, [this](const QSet<QString>& tables) {
        if (tables.contains(ProductVariant::table().actualTableName()))
            readVariants();
    });
}

int OpeningInventoryModel::rowCount(const QModelIndex& parent) const {
    // Zero under a valid parent keeps the model a flat list.
    return parent.isValid() ? 0 : int(m_list.state().products.size());
}

// The row must be within the list; data() checks this before calling.
const Product& OpeningInventoryModel::productAt(int row) const {
    return m_list.state().products.at(row);
}

QList<OpeningField> OpeningInventoryModel::fieldsAt(int row) const {
    const Product& product = productAt(row);
    const QList<ProductVariant> variants = m_variants.value(product.id);
    // Without known variants the product has one field, for its own stock and with no variant id.
    // With variants it has one field for each, and its own quantity is not offered.
    if (variants.isEmpty())
        return {OpeningField{.variantId = std::nullopt,
                             .label = {},
                             .stored = product.quantity,
                             .pending = m_edits.pendingFor(product.id)}};
    QList<OpeningField> fields;
    for (const ProductVariant& v : variants)
        fields.append(OpeningField{.variantId = v.id,
                                   .label = v.name,
                                   .stored = v.quantity,
                                   .pending = m_edits.pendingFor(product.id, v.id)});
    return fields;
}

QVariant OpeningInventoryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Product& product = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return StockListModel::displayName(product);
    case IdRole:
        return product.id;
    case QuantityRole:
        return product.quantity;
    // One pending field is enough, so a product with three variants is marked when just one of
    // them was edited.
    case PendingRole:
        for (const OpeningField& field : fieldsAt(index.row()))
            if (field.pending)
                return true;
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags OpeningInventoryModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

// Views ask this when they near the last row and then call fetchMore(), which is how further pages
// get loaded.
bool OpeningInventoryModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_list.state().canLoadMore();
}

void OpeningInventoryModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        m_list.loadMore();
}

void OpeningInventoryModel::report(const QString& productId,
                                   const std::optional<QString>& variantId, double quantity) {
    const QList<Product>& products = m_list.state().products;
    for (int row = 0; row < products.size(); ++row) {
        if (products[row].id != productId)
            continue;
        // The stored quantity goes along so that the edits can tell a change from a return to the
        // old value. An unknown product or variant records nothing.
        for (const OpeningField& field : fieldsAt(row))
            if (field.variantId == variantId)
                m_edits.report(
                    {.productId = productId, .variantId = variantId, .quantity = quantity},
                    field.stored);
        return;
    }
}

void OpeningInventoryModel::readVariants() {
    // Many edits of the rows in one turn of the event loop make one read.
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    // Runs once control is back in the event loop. The flag is cleared first so that a later
    // change can schedule a new read, and the ids are gathered here, not at the request, to
    // reflect the latest rows.
    QTimer::singleShot(0, this, [this] {
        m_readScheduled = false;
        QStringList ids;
        for (const Product& p : m_list.state().products)
            if (p.hasVariants)
                ids << p.id;
        // With no ids but variants still held, the read goes on so that the old ones can be
        // replaced.
        if (ids.isEmpty() && m_variants.isEmpty())
            return;
        bindTask(
            this, m_repository.variantsOf(ids),
            [this](const QList<ProductVariant>& variants) {
                QHash<QString, QList<ProductVariant>> byProduct;
                for (const ProductVariant& v : variants)
                    byProduct[v.productId].append(v);
                // An unchanged result ends here, sparing the view a refresh and listeners a
                // variantsLoaded signal.
                if (byProduct == m_variants)
                    return;
                m_variants = std::move(byProduct);
                allRowsChanged();
                emit variantsLoaded();
            },
            [](const QString& error) {
                qCWarning(lcDb).noquote() << "OpeningInventoryModel: variants not read:" << error;
            });
    });
}

void OpeningInventoryModel::allRowsChanged() {
    // An empty list has no first or last index to report.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}
