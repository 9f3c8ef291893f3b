/*
 * Presents the list notifier's products to a view without keeping a copy: reads go to the
 * notifier's current state. Its paired signals around an edit become the model's begin and end
 * calls, and a view that wants more rows is passed on to it. Threshold, currency symbol and
 * picture changes move no rows, so they only announce the roles they affect. A picture missing
 * from the loader's cache is requested while data() runs, and its arrival triggers the repaint
 * that finds it.
 */
#include "features/products/ui/models/product_list_model.h"

#include "core/l10n/reading_name.h"
#include "core/utils/base_currency_symbol.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/products/providers/expiry_days.h"
#include "features/products/providers/low_stock_threshold_notifier.h"
#include "features/products/providers/product_list_notifier.h"
#include "features/products/providers/stock_state.h"
#include "features/products/ui/product_texts.h"
#include "shared/widgets/network_image_loader.h"

#include <QGuiApplication>
#include <QImage>
#include <QTimer>

namespace {} // namespace

ProductListModel::ProductListModel(ProductListNotifier& list, LowStockThresholdNotifier& threshold,
                                   NetworkImageLoader* images, QObject* parent)
    : QAbstractListModel(parent)
    , m_list(list)
    , m_threshold(threshold)
    , m_images(images) {
    // Begin must reach the views before the notifier's state changes and end after it, because
    // rowCount() reads that state directly. Inserting 20 to 39, for example, announces twenty new
    // rows.
    connect(&list, &ProductListNotifier::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&list, &ProductListNotifier::rowsInserted, this, [this] { endInsertRows(); });
    connect(&list, &ProductListNotifier::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(&list, &ProductListNotifier::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&list, &ProductListNotifier::rowsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(&list, &ProductListNotifier::rowsReset, this, [this] { endResetModel(); });
    // No roles are named here, which tells views that everything in these rows may have changed.
    connect(&list, &ProductListNotifier::rowsUpdated, this,
            [this](int first, int last) { emit dataChanged(index(first), index(last)); });
    connect(&threshold, &LowStockThresholdNotifier::changed, this, [this] {
        allRowsChanged({QuantityTextRole, StockStateRole, StockLabelRole});
    });
    // The loader may be null; picture() then returns nothing for each row. The handler doesn't
    // look at which picture arrived, so PictureRole is announced for the whole list.
    if (m_images)
        connect(m_images, &NetworkImageLoader::loaded, this,
                [this] { allRowsChanged({PictureRole}); });
    connect(&BaseCurrencySymbol::shared(), &BaseCurrencySymbol::changed, this,
            [this] { allRowsChanged({PriceTextRole}); });
}

int ProductListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_list.state().products.size());
}

// The row must lie within 0 and rowCount() - 1; at() does not tolerate others, which is why data()
// checks first.
const Product& ProductListModel::productAt(int row) const {
    return m_list.state().products.at(row);
}

QString ProductListModel::displayName(const Product& product) {
    // Either condition is enough: a left-to-right layout still passes true when readingArabic()
    // holds.
    return readingName(product,
                       QGuiApplication::layoutDirection() == Qt::RightToLeft || readingArabic());
}

QVariant ProductListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Product& product = productAt(index.row());
    // Kept as a lambda so the stock state is worked out only for the two roles that need it, with
    // the threshold current at that moment.
    const auto stock = [&] {
        return stockStateOf(product.productType, product.quantity, product.reorderLevel,
                            m_threshold.state());
    };
    switch (role) {
    case Qt::DisplayRole:
        return displayName(product);
    case IdRole:
        return product.id;
    case CodeRole:
        return product.code.value_or(QString());
    case PriceTextRole:
        return Formatters::baseAmount(product.sellingPrice);
    case QuantityTextRole:
        return quantityText(product.quantity);
    case StockStateRole:
        return int(stock());
    case StockLabelRole: {
        const ProductTexts& texts = ProductTexts::current();
        switch (stock()) {
        case StockState::outOfStock:
            return texts.outOfStock;
        case StockState::lowStock:
            return texts.lowStock;
        case StockState::inStock:
            break;
        }
        return QString();
    }
    case HasVariantsRole:
        return product.hasVariants;
    // A product without an expiry date and one whose date earns no badge both give an invalid
    // variant, which keeps them apart from a real count of 0 days.
    case ExpiryDaysRole:
        if (product.expiryDate)
            if (const auto days = expiryBadgeDays(*product.expiryDate, QDate::currentDate()))
                return *days;
        return {};
    case PictureRole:
        return picture(product);
    case QuantityRole:
        return product.quantity;
    case ProductTypeRole:
        return product.productType;
    default:
        return {};
    }
}

QVariant ProductListModel::picture(const Product& product) const {
    const QString address = product.image.value_or(QString());
    if (!m_images || address.isEmpty())
        return {};
    if (const auto cached = m_images->cached(address))
        return *cached;
    if (!m_requested.contains(address)) {
        // Recorded before the load is queued, so further paints before the timer fires don't queue
        // the same address again. The queued call captures the loader and a copy of the address,
        // not the product, whose row may be gone by then.
        m_requested.insert(address);
        // Asked for after the paint that wanted it; an answer repaints the rows.
        QTimer::singleShot(0, m_images, [images = m_images, address] { images->load(address); });
    }
    return {};
}

bool ProductListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_list.state().canLoadMore();
}

// Inserts nothing itself; new rows appear once the notifier signals them.
void ProductListModel::fetchMore(const QModelIndex& parent) {
    if (!parent.isValid())
        m_list.loadMore();
}

void ProductListModel::allRowsChanged(const QList<int>& roles) {
    // An empty list has no valid first or last index to announce.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), roles);
}
