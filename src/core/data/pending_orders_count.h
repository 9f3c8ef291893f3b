#pragma once

#include "core/db/database.h"
#include "core/db/result_row.h"

#include <QObject>

#include <memory>

// The number of local sales orders whose status is "pending", counted again
// after every write to the orders table. It counts 0 until the first count
// arrives and while a count fails.
class PendingOrdersCount : public QObject {
    Q_OBJECT
public:
    explicit PendingOrdersCount(Database& database, QObject* parent = nullptr);

    int count() const { return m_count; }

signals:
    void changed(int count);

private:
    void onWatchChanged();

    std::unique_ptr<Watch<QList<ResultRow>>> m_watch;
    int m_count = 0;
};
