/*
 * Keeps the tax rates in memory under the rule that marking one as default unmarks the rest,
 * filters the list and turns rates into text. Changes work on a copy of m_items that publish
 * stores before it emits changed. When the input asks for the default, add and update call
 * clearDefaultFlag first, so such a call publishes twice.
 */
#include "features/finance/data/tax_repository.h"

#include <QUuid>

#include <cmath>

QString TaxRepository::add(const TaxInput& input) {
    if (input.isDefault)
        clearDefaultFlag();
    TaxConfig tax{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                  .name = input.name,
                  .nameAr = input.nameAr,
                  .rate = input.rate,
                  .type = input.type,
                  .isDefault = input.isDefault,
                  .isActive = true,
                  .description = input.description,
                  .createdAt = QDateTime::currentDateTime()};
    // Copied only after clearDefaultFlag has published; a copy taken earlier would bring the old
    // default mark back.
    QList<TaxConfig> items = m_items;
    items.append(tax);
    publish(std::move(items));
    return tax.id;
}

void TaxRepository::update(const QString& id, const TaxInput& input) {
    // Clears the mark on every tax, the edited one included; the loop below sets it again on the
    // matching id.
    if (input.isDefault)
        clearDefaultFlag();
    QList<TaxConfig> items = m_items;
    for (TaxConfig& tax : items) {
        if (tax.id != id)
            continue;
        tax.name = input.name;
        tax.rate = input.rate;
        tax.type = input.type;
        tax.isDefault = input.isDefault;
        if (input.nameAr)
            tax.nameAr = input.nameAr;
        if (input.description)
            tax.description = input.description;
    }
    publish(std::move(items));
}

// One pass both marks and unmarks, so there is one signal; an id that matches nothing leaves no
// default.
void TaxRepository::setDefault(const QString& id) {
    QList<TaxConfig> items = m_items;
    for (TaxConfig& tax : items)
        tax.isDefault = tax.id == id;
    publish(std::move(items));
}

void TaxRepository::toggleActive(const QString& id) {
    QList<TaxConfig> items = m_items;
    for (TaxConfig& tax : items)
        if (tax.id == id)
            tax.isActive = !tax.isActive;
    publish(std::move(items));
}

void TaxRepository::clearDefaultFlag() {
    QList<TaxConfig> items = m_items;
    for (TaxConfig& tax : items)
        tax.isDefault = false;
    publish(std::move(items));
}

void TaxRepository::publish(QList<TaxConfig> items) {
    m_items = std::move(items);
    emit changed();
}

QList<TaxConfig> filterTaxes(const QList<TaxConfig>& items, const QString& search,
                             bool showInactive) {
    const QString typed = search.toLower();
    QList<TaxConfig> kept;
    for (const TaxConfig& tax : items) {
        if (!showInactive && !tax.isActive)
            continue;
        if (!typed.isEmpty() && !tax.name.toLower().contains(typed) &&
            !(tax.nameAr && tax.nameAr->contains(typed)))
            continue;
        kept.append(tax);
    }
    return kept;
}

// A default switched inactive is passed over, so the result can be none while a tax still has
// isDefault set.
std::optional<TaxConfig> defaultTax(const QList<TaxConfig>& items) {
    for (const TaxConfig& tax : items)
        if (tax.isDefault && tax.isActive)
            return tax;
    return std::nullopt;
}

QString rateText(double rate, int decimals) {
    // Whole is judged before rounding: 14.999 with two decimals is not whole and gives 15.00,
    // while 15 gives 15.
    if (rate == std::trunc(rate))
        return QString::number(rate, 'f', 0);
    return QString::number(rate, 'f', decimals);
}
