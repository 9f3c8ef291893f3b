#pragma once

#include "core/db/tables/products_table.h"
#include "core/utils/following_list_model.h"

class Database;
class StockTakeRepository;

// The creation screen's product choice: active products by name whose name
// holds the search, read a page at a time and read again after every write
// to the products. Each row is checkable; the chosen ids keep the order in
// which they were first ticked.
class StockTakeProductPickerModel : public FollowingListModel<Product> {
    Q_OBJECT

public:
    static constexpr qint64 pageSize = 100;

    StockTakeProductPickerModel(StockTakeRepository& repository, Database& db,
                                QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    void setSearch(const QString& search);
    ListStatus status() const { return m_status; }
    QString error() const { return m_error; }
    const QStringList& chosen() const { return m_chosen; }
    void setChecked(const QString& productId, bool checked);
    void clearChosen();
    const Product& productAt(int row) const { return m_rows.at(row); }

signals:
    void statusChanged();
    void chosenChanged();

private:
    void read(bool replace);

    StockTakeRepository& m_repository;
    QString m_search;
    qint64 m_limit = pageSize;
    quint64 m_generation = 0;
    bool m_reading = false;
    QStringList m_chosen;
    ListStatus m_status = ListStatus::loading;
    QString m_error;
};
