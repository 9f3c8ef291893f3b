#pragma once

#include "core/db/tables/product_variants_table.h"
#include "core/db/tables/products_table.h"

#include <QAbstractListModel>
#include <QHash>

#include <optional>

class Database;
class OpeningInventoryEdits;
class OpeningInventoryRepository;
class ProductListNotifier;

// One quantity field of an opening inventory card: the product's own stock,
// or one of its active variants'.
struct OpeningField {
    std::optional<QString> variantId{};
    // The variant's name; empty for the product's own field.
    QString label{};
    double stored = 0.0;
    std::optional<double> pending{};
};

// The opening inventory's list as an item model over its state object: one
// card per loaded active product, with one field for its own stock or, when
// it has active variants, one per variant (read for the loaded products and
// again after every write to the variants). The pending quantities come from
// the edits; a typed quantity is reported to them against the stored one.
class OpeningInventoryModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        QuantityRole,
        // Whether any of the card's fields has a pending quantity.
        PendingRole,
    };

    OpeningInventoryModel(ProductListNotifier& list, OpeningInventoryEdits& edits,
                          OpeningInventoryRepository& repository, Database& db,
                          QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    const Product& productAt(int row) const;
    QList<OpeningField> fieldsAt(int row) const;
    // A quantity typed in a card's field (none: the field's variant) against
    // the quantity stored now.
    void report(const QString& productId, const std::optional<QString>& variantId, double quantity);

signals:
    // The variants of the loaded cards were read again: heights may change.
    void variantsLoaded();

private:
    void readVariants();
    void allRowsChanged();

    ProductListNotifier& m_list;
    OpeningInventoryEdits& m_edits;
    OpeningInventoryRepository& m_repository;
    QHash<QString, QList<ProductVariant>> m_variants;
    bool m_readScheduled = false;
};
