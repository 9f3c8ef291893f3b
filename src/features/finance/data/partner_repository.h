#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

enum class PartnerStatus { active, inactive };

// One partner of the business and their share of its capital.
struct Partner {
    QString id{};
    QString name{};
    std::optional<QString> nameAr{};
    double capital = 0.0;
    // In percent.
    double percentage = 0.0;
    QDateTime joinDate{};
    PartnerStatus status = PartnerStatus::active;
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> notes{};
    QDateTime createdAt{};

    bool operator==(const Partner&) const = default;
};

// What an addition or edit gives; an edit keeps the optional texts and the
// join date it leaves out.
struct PartnerInput {
    QString name;
    std::optional<QString> nameAr{};
    double capital = 0.0;
    double percentage = 0.0;
    std::optional<QDateTime> joinDate{};
    std::optional<QString> phone{};
    std::optional<QString> email{};
    std::optional<QString> notes{};
};

// The totals over the active partners; the count of all of them.
struct PartnerSummary {
    qint64 activePartners = 0;
    double totalCapital = 0.0;
    qint64 totalPartners = 0;
    double totalPercentage = 0.0;

    // The active partners' shares do not make exactly 100 %.
    bool sharesOff() const { return activePartners > 0 && totalPercentage != 100.0; }
    bool operator==(const PartnerSummary&) const = default;
};

// The partners, in the order they were added, kept in memory only: empty at
// every start, never stored nor sent.
class PartnerRepository : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QList<Partner>& items() const { return m_items; }

    QString add(const PartnerInput& input);
    void update(const QString& id, const PartnerInput& input);
    void remove(const QString& id);
    void toggleStatus(const QString& id);

signals:
    void changed();

private:
    void publish(QList<Partner> items);

    QList<Partner> m_items;
};

// The partners whose name or e-mail (lower-cased) or Arabic name or phone
// (as stored) holds the search lower-cased; all for an empty search.
QList<Partner> filterPartners(const QList<Partner>& items, const QString& search);
PartnerSummary summarize(const QList<Partner>& items);
