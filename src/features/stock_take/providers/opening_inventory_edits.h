#pragma once

#include "features/stock_take/data/opening_inventory_repository.h"

#include <QObject>

// The quantities typed on the opening inventory screen that differ from the
// stored ones, in the order their edits were made: one per product, or per
// variant of a product with variants.
class OpeningInventoryEdits : public QObject {
    Q_OBJECT

public:
    explicit OpeningInventoryEdits(QObject* parent = nullptr)
        : QObject(parent) {}

    const QList<OpeningQuantity>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype count() const { return m_entries.size(); }
    // The pending quantity of a product's own stock or of a variant.
    std::optional<double> pendingFor(const QString& productId,
                                     const std::optional<QString>& variantId = {}) const;

    // A quantity typed for a product (or variant) whose stored quantity is
    // `stored`: an edit when it differs, none when it is the stored one again.
    // An edit that is removed and made again counts from the new one.
    void report(const OpeningQuantity& typed, double stored);
    // After a save: the edits that still hold the saved value go; one typed
    // again meanwhile stays.
    void clearSaved(const QList<OpeningQuantity>& saved);

signals:
    void changed();

private:
    qsizetype indexOf(const QString& productId, const std::optional<QString>& variantId) const;

    QList<OpeningQuantity> m_entries;
};

// A quantity as its field starts: a whole number without decimals (12), any
// other with exactly two (12.50).
QString openingFieldText(double quantity);
// A typed quantity: a number of 0 or more (the shared reader), or none.
std::optional<double> openingFieldValue(const QString& text);
