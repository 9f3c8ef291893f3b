/*
 * Serves the cart's lines as list rows, following the cart's state each time it changes. Units and
 * pictures are not in the cart: data() returns what is known, starts a request on first need, and
 * a later dataChanged makes the view ask again. The sets of products and addresses already asked
 * for keep repaints from repeating a request.
 */
#include "features/pos/ui/widgets/cart_line_model.h"

#include "core/db/app_database.h"
#include "core/l10n/reading_name.h"
#include "core/utils/base_currency_symbol.h"
#include "core/utils/bound_task.h"
#include "core/utils/formatters.h"
#include "core/utils/log_categories.h"
#include "features/pos/providers/cart_notifier.h"
#include "shared/widgets/network_image_loader.h"

#include <QImage>
#include <QTimer>

CartLineModel::CartLineModel(CartNotifier& cart, AppDatabase& db, NetworkImageLoader* images,
                             QObject* parent)
    : FollowingListModel(parent)
    , m_cart(cart)
    , m_db(db)
    , m_images(images) {
    connect(&cart, &CartNotifier::changed, this, &CartLineModel::follow);
    // The delegate writes the prices with the base symbol: a new one repaints.
    connect(&BaseCurrencySymbol::shared(), &BaseCurrencySymbol::changed, this, [this] {
        // An empty model has no first or last index to name.
        if (rowCount() > 0)
            emit dataChanged(index(0), index(rowCount() - 1));
    });
    if (m_images)
        connect(m_images, &NetworkImageLoader::loaded, this, [this] {
            if (rowCount() > 0)
                emit dataChanged(index(0), index(rowCount() - 1), {PictureRole});
        });
    // The cart may already hold lines, and no signal comes for those.
    follow();
}

void CartLineModel::follow() {
    followRows(m_cart.state().items, [](const CartItem& line) { return line.cartKey(); });
}

QList<ProductUnit> CartLineModel::unitsOf(const QString& productId) const {
    // Empty until the read is done. A product is asked for once, even if the read fails or finds
    // no units.
    if (!m_unitsAsked.contains(productId))
        loadUnits(productId);
    return m_units.value(productId);
}

void CartLineModel::loadUnits(const QString& productId) const {
    // Noted before the read starts, so that a repaint in the meantime does not start another.
    m_unitsAsked.insert(productId);
    // data() is const, yet the answer has to be stored and announced later.
    auto* self = const_cast<CartLineModel*>(this);
    bindTask(
        self, m_db.run([productId](Session& s) { return productUnits(s, productId); }),
        [self, productId](const QList<ProductUnit>& units) {
            self->m_units.insert(productId, units);
            self->rowsOfProductChanged(productId);
        },
        [productId](const QString& error) {
            // No unit chip for that product.
            qCWarning(lcDb).noquote()
                << "CartLineModel: units of" << productId << "not read:" << error;
        });
}

void CartLineModel::rowsOfProductChanged(const QString& productId) {
    // One product may be on several lines, so the search goes on after a match.
    for (int row = 0; row < rowCount(); ++row)
        if (m_rows[row].productId == productId)
            emit dataChanged(index(row), index(row), {UnitsRole});
}

QVariant CartLineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CartItem& line = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return line.readingDisplayName(readingArabic());
    case LineTotalTextRole: {
        // The line is run through the sale's own calculation as a sale of one line, with the
        // cart's decimal places.
        const SaleTotals totals = saleTotals({line}, m_cart.state().moneyPlaces);
        return Formatters::amount(totals.lines.first().gross, totals.places,
                                  Formatters::baseCurrencySymbol());
    }
    case ItemRole:
        return QVariant::fromValue(line);
    case UnitsRole:
        return QVariant::fromValue(unitsOf(line.productId));
    case PictureRole: {
        const QString address = line.image.value_or(QString());
        if (!m_images || address.isEmpty())
            return {};
        if (const auto cached = m_images->cached(address))
            return *cached;
        // Asked for once per address; the loader's signal then brings the repaint that finds it
        // cached.
        if (!m_picturesAsked.contains(address)) {
            m_picturesAsked.insert(address);
            // Put off to the event loop because data() is called during painting. With the loader
            // as context, the call is dropped if the loader is deleted first.
            QTimer::singleShot(0, m_images,
                               [images = m_images, address] { images->load(address); });
        }
        return {};
    }
    default:
        return {};
    }
}
