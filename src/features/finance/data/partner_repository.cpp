/*
 * Keeps the partner list in memory and derives filtered lists and totals from it. Each change
 * copies m_items, edits the copy and hands it to publish, which stores it and emits changed, so
 * m_items is not altered halfway through an edit. The free functions work on a list passed in and
 * leave it as it is.
 */
#include "features/finance/data/partner_repository.h"

#include <QUuid>

QString PartnerRepository::add(const PartnerInput& input) {
    // Read once, so a partner added without a join date gets the same instant in joinDate and
    // createdAt.
    const QDateTime now = QDateTime::currentDateTime();
    Partner partner{.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
                    .name = input.name,
                    .nameAr = input.nameAr,
                    .capital = input.capital,
                    .percentage = input.percentage,
                    .joinDate = input.joinDate.value_or(now),
                    .status = PartnerStatus::active,
                    .phone = input.phone,
                    .email = input.email,
                    .notes = input.notes,
                    .createdAt = now};
    QList<Partner> items = m_items;
    items.append(partner);
    publish(std::move(items));
    return partner.id;
}

// An id that matches nothing leaves the list equal, but changed is still emitted.
void PartnerRepository::update(const QString& id, const PartnerInput& input) {
    QList<Partner> items = m_items;
    for (Partner& p : items) {
        if (p.id != id)
            continue;
        p.name = input.name;
        p.capital = input.capital;
        p.percentage = input.percentage;
        if (input.nameAr)
            p.nameAr = input.nameAr;
        if (input.joinDate)
            p.joinDate = *input.joinDate;
        if (input.phone)
            p.phone = input.phone;
        if (input.email)
            p.email = input.email;
        if (input.notes)
            p.notes = input.notes;
    }
    publish(std::move(items));
}

void PartnerRepository::remove(const QString& id) {
    QList<Partner> items = m_items;
    items.removeIf([&id](const Partner& p) { return p.id == id; });
    publish(std::move(items));
}

void PartnerRepository::toggleStatus(const QString& id) {
    QList<Partner> items = m_items;
    for (Partner& p : items)
        if (p.id == id)
            p.status =
                p.status == PartnerStatus::active ? PartnerStatus::inactive : PartnerStatus::active;
    publish(std::move(items));
}

void PartnerRepository::publish(QList<Partner> items) {
    // Stored before the signal, so a slot that reads items() sees the new list.
    m_items = std::move(items);
    emit changed();
}

QList<Partner> filterPartners(const QList<Partner>& items, const QString& search) {
    const QString typed = search.toLower();
    if (typed.isEmpty())
        return items;
    QList<Partner> kept;
    for (const Partner& p : items) {
        if (p.name.toLower().contains(typed) || (p.nameAr && p.nameAr->contains(typed)) ||
            (p.phone && p.phone->contains(typed)) ||
            (p.email && p.email->toLower().contains(typed)))
            kept.append(p);
    }
    return kept;
}

PartnerSummary summarize(const QList<Partner>& items) {
    PartnerSummary s;
    // Counted before the status test: with active shares of 60 and 30 and an inactive one of 10,
    // totalPartners is 3, activePartners 2 and totalPercentage 90, so sharesOff holds.
    s.totalPartners = items.size();
    for (const Partner& p : items) {
        if (p.status != PartnerStatus::active)
            continue;
        ++s.activePartners;
        s.totalCapital += p.capital;
        s.totalPercentage += p.percentage;
    }
    return s;
}
