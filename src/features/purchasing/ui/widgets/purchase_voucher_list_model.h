#pragma once

#include "core/db/tables/vouchers_table.h"
#include "core/utils/following_list_model.h"
#include "shared/widgets/document_card_painting.h"

#include <QStyledItemDelegate>

#include <functional>
#include <memory>

template <class T> class Watch;

// A list of vouchers read by a live query a page at a time (the query's
// limit grows as the view scrolls), following the database: a voucher
// stored, approved, reversed or pulled shows at once.
class PurchaseVoucherListModel : public FollowingListModel<Voucher> {
    Q_OBJECT

public:
    // The live query of the first `limit` rows.
    using Source = std::function<std::unique_ptr<Watch<QList<Voucher>>>(qint64 limit)>;
    static constexpr qint64 pageSize = 100;

    explicit PurchaseVoucherListModel(Source source, QObject* parent = nullptr);
    ~PurchaseVoucherListModel() override;

    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    ListStatus status() const { return m_status; }
    QString error() const { return m_error; }
    const Voucher& rowAt(int row) const { return m_rows.at(row); }
    // Reads the list again from the start, with a new source when given
    // (another status chosen).
    void restart(Source source = {});

signals:
    void statusChanged();

private:
    void watchRows();

    Source m_source;
    std::unique_ptr<QObject> m_watch;
    qint64 m_limit = pageSize;
    bool m_growing = false;
    bool m_replace = true;
    ListStatus m_status = ListStatus::loading;
    QString m_error;
};

// Paints a purchasing voucher as a document card: the kind's icon on its
// status's hue, the number with the status pill, the narration when there is
// one, the date and the total.
class PurchaseVoucherCardDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 10;

    PurchaseVoucherCardDelegate(const PurchaseVoucherListModel& model, QString icon,
                                QObject* parent = nullptr);

    static document_card::Content contentOf(const Voucher& voucher, const QString& icon);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    const PurchaseVoucherListModel& m_model;
    QString m_icon;
};
