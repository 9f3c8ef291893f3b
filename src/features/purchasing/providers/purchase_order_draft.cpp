/*
 * Holds a purchase order while it is entered, filled through the setters or in one step from a
 * stored order, and hands it to the repository. The lines live only in the items notifier, which
 * announces them apart from the header. Ask missing() before save(), which passes on what is held
 * without checking it.
 */
#include "features/purchasing/providers/purchase_order_draft.h"

#include "core/data/action_outcome.h"

#include <algorithm>

namespace {

const QDate firstPickableDay(2020, 1, 1);
const QDate lastPickableDay(2030, 1, 1);
constexpr qint64 secondsInAWeek = 604800;

QDate clampedDay(const QDate& day, const QDate& first, const QDate& last) {
    // std::clamp is undefined when its lower bound exceeds the upper one, so the upper bound is
    // raised to at least `first`.
    return std::clamp(day, first, std::max(first, last));
}

} // namespace

PurchaseOrderDraft::PurchaseOrderDraft(std::optional<QString> id, QDateTime now, QObject* parent)
    : QObject(parent)
    , m_id(std::move(id))
    , m_date(std::move(now)) {}

QString PurchaseOrderDraft::productName(const QString& productId) const {
    return m_productNames.value(productId, productId);
}

void PurchaseOrderDraft::setSupplier(const QString& id, const std::optional<QString>& name) {
    m_supplierId = id;
    m_supplierName = name;
    emit changed();
}

void PurchaseOrderDraft::setOrderDate(const QDateTime& date) {
    m_date = date;
    emit changed();
}

void PurchaseOrderDraft::setExpectedDate(const QDateTime& date) {
    m_expected = date;
    emit changed();
}

void PurchaseOrderDraft::setNotes(const QString& typed) {
    // Only a text of zero length becomes none, and changed() is not emitted for notes.
    m_notes = typed.isEmpty() ? std::nullopt : std::optional(typed);
}

void PurchaseOrderDraft::addLine(const PurchaseOrderItemInput& line, const QString& productName) {
    // The name goes in first, because addItem() emits at once and a listener may look it up.
    m_productNames.insert(line.productId, productName);
    m_items.addItem(line);
}

void PurchaseOrderDraft::load(const PurchaseOrderDetail& detail) {
    const PurchaseOrder& order = detail.order.order;
    m_supplierId = order.supplierId;
    m_supplierName = detail.supplierName;
    m_date = order.date;
    m_expected = order.expectedDate;
    m_notes = order.notes;
    m_productNames = detail.productNames;
    QList<PurchaseOrderItemInput> lines;
    for (const PurchaseOrderItem& item : detail.order.items) {
        // A line whose unit id is not among the detail's unit names loads without a name but keeps
        // its id and factor.
        lines.append(PurchaseOrderItemInput{
            .productId = item.productId,
            .variantId = item.variantId,
            .quantity = item.quantity,
            .unitPrice = item.unitPrice,
            .tax = item.tax,
            .discount = item.discount,
            .unitId = item.unitId,
            .unitName = item.unitId && detail.unitNames.contains(*item.unitId)
                            ? std::optional(detail.unitNames.value(*item.unitId))
                            : std::nullopt,
            .conversionFactor = item.conversionFactor});
    }
    // The header and product names are complete here, but a listener of this signal still finds
    // the earlier lines; setItems() then announces the new ones.
    emit changed();
    m_items.setItems(lines);
}

PurchaseOrderDraft::Missing PurchaseOrderDraft::missing() const {
    if (!m_supplierId)
        return Missing::supplier;
    if (m_items.items().isEmpty())
        return Missing::lines;
    return Missing::nothing;
}

QCoro::Task<void> PurchaseOrderDraft::save(PurchaseOrderRepository& repository) const {
    const QList<PurchaseOrderItemInput> lines = m_items.items();
    if (m_id)
        return repository.update(*m_id, m_supplierId, m_date, m_expected, m_notes, lines);
    // Creating yields the new id while updating yields nothing, so this task is wrapped to give
    // both branches the same type.
    return withoutResult(
        repository.create(m_supplierId.value_or(QString()), m_date, m_expected, m_notes, lines));
}

PurchaseOrderDraft::DayChoice PurchaseOrderDraft::orderDateChoice(const QDateTime& orderDate) {
    return {firstPickableDay, lastPickableDay,
            clampedDay(orderDate.date(), firstPickableDay, lastPickableDay)};
}

PurchaseOrderDraft::DayChoice
PurchaseOrderDraft::expectedDateChoice(const QDateTime& orderDate,
                                       const std::optional<QDateTime>& expected) {
    const QDate first = clampedDay(orderDate.date(), firstPickableDay, lastPickableDay);
    // With no expected date, an order of 1 March starts the picker at 8 March. One of 30 December
    // 2029 would reach 6 January 2030 and is held at the last day, 1 January; an expected day
    // before the order's is raised to the order's.
    const QDate start = expected ? expected->date() : orderDate.addSecs(secondsInAWeek).date();
    return {first, lastPickableDay, clampedDay(start, first, lastPickableDay)};
}
