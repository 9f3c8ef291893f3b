/*
 * Keeps the suppliers' dues in step with a live query that reads them all at once, without paging.
 * A result is merged by contact id even after restart(), so the cards stay in view while the dues
 * are read again, and a failure changes the status and error but leaves the rows.
 */
#include "features/purchasing/ui/widgets/supplier_dues_model.h"

#include "core/db/database.h"
#include "core/utils/log_categories.h"

SupplierDuesModel::SupplierDuesModel(SupplierDuesRepository& repository, QObject* parent)
    : FollowingListModel(parent)
    , m_repository(repository) {
    restart();
}

SupplierDuesModel::~SupplierDuesModel() = default;

void SupplierDuesModel::restart() {
    auto watch = m_repository.watchDues();
    auto* raw = watch.get();
    connect(raw, &WatchBase::changed, this, [this, raw] {
        followRows(raw->value().value_or(QList<SupplierDueSummary>()),
                   [](const SupplierDueSummary& due) { return due.contactId; });
        m_error.clear();
        m_status = ListStatus::ready;
        emit statusChanged();
    });
    connect(raw, &WatchBase::failed, this, [this](const QString& message) {
        qCWarning(lcDb) << "supplier dues query failed:" << message;
        m_error = message;
        m_status = ListStatus::failed;
        emit statusChanged();
    });
    // Replacing the old watch destroys it and ends its connections, so the handlers above serve
    // the new one alone.
    m_watch = std::move(watch);
}

QVariant SupplierDuesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_rows.at(index.row()).name;
    return {};
}
