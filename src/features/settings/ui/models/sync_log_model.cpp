/*
 * Presents one sync log list to a view, wording each entry when the view asks for it. A change in
 * the provider leads to follow(), which hands the fresh entries and their keys to the base class
 * to update the rows. data() looks up the language on each call, so a language change needs no
 * rebuild, only textsChanged() to make views ask again.
 */
#include "features/settings/ui/models/sync_log_model.h"

#include "core/l10n/sync_log_texts.h"
#include "core/sync/sync_error_classifier.h"
#include "core/sync/sync_queue_dao.h"
#include "core/utils/log_categories.h"
#include "features/settings/providers/sync_log_format.h"
#include "features/settings/providers/sync_log_providers.h"
#include "shared/widgets/status_pill.h"

namespace {

// What tells one entry from another while its status, reason and retries change.
QString keyOf(const SyncLogEntry& entry) {
    // The separator keeps neighbouring fields apart: without it "ab" + "c" and "a" + "bc" would
    // give the same key. A missing local id counts as empty. Status, reason and retries stay out,
    // since a changed key would make the entry look like another one.
    return QString::number(entry.timestamp.toMSecsSinceEpoch()) + u'\x1f' + entry.direction +
           u'\x1f' + entry.entityType + u'\x1f' + entry.operation + u'\x1f' +
           entry.localEntityId.value_or(QString());
}

// How an entry's status shows: synced in blue, failed in red, being sent in
// violet, waiting (and any other text, as itself) in amber.
StatusLook lookOf(const QString& status, const SyncLogTexts& texts) {
    if (status == SyncQueueDao::statusCompleted)
        return {texts.statusSynced, Hue::blue};
    if (status == SyncQueueDao::statusFailed)
        return {texts.statusFailed, Hue::red};
    if (status == SyncQueueDao::statusInProgress)
        return {texts.statusSyncing, Hue::violet};
    if (status == SyncQueueDao::statusPending)
        return {texts.statusPending, Hue::amber};
    return {status, Hue::amber};
}

} // namespace

SyncLogModel::SyncLogModel(SyncLogListProvider& list, bool showRetry, QObject* parent)
    : FollowingListModel(parent)
    , m_list(list)
    , m_showRetry(showRetry) {
    connect(&list, &SyncLogListProvider::changed, this, &SyncLogModel::follow);
    // Takes the entries the provider already has; its signal only tells of later changes.
    follow();
}

void SyncLogModel::follow() {
    const QList<SyncLogEntry>& fresh = m_list.state().entries;
    qCDebug(lcUi) << "SyncLogModel: following" << fresh.size() << "entries";
    // While the provider is loading or has failed its entries are empty, so following it then
    // removes the rows.
    followRows(fresh, keyOf);
}

void SyncLogModel::textsChanged() {
    // Naming no roles marks them all as changed. An empty model has no first or last index to
    // report.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

QVariant SyncLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SyncLogEntry& entry = m_rows.at(index.row());
    const bool arabic = SyncLogTexts::arabicInForce();
    const SyncLogTexts& texts = arabic ? SyncLogTexts::arabic() : SyncLogTexts::english();
    const bool pull = entry.direction == QLatin1String("pull");
    const bool failed = entry.status == SyncQueueDao::statusFailed;
    switch (role) {
    case Qt::DisplayRole: {
        // A pull is titled by its direction, whatever operation the entry carries; a push is named
        // by its operation.
        const QString operation =
            pull ? texts.pullOperation
                 : (arabic ? SyncErrorClassifier::operationNameAr(entry.operation)
                           : SyncErrorClassifier::operationNameEn(entry.operation));
        return operation + QLatin1Char(' ') +
               (arabic ? SyncErrorClassifier::entityNameAr(entry.entityType)
                       : SyncErrorClassifier::entityNameEn(entry.entityType));
    }
    case EntityIconRole:
        return SyncErrorClassifier::entityIcon(entry.entityType);
    case IsPullRole:
        return pull;
    case RecordCountRole:
        // Pushes report 0, so no count shows for them.
        return pull ? entry.recordCount : 0;
    case RecordCountTextRole:
        return pull && entry.recordCount > 0 ? texts.recordCount(entry.recordCount) : QString();
    case DetailTextRole: {
        // Measured against the clock at the time of the call, so a shown age moves on only when
        // the view asks again.
        const QString age = syncLogTimeText(entry.timestamp, QDateTime::currentDateTime(), arabic);
        // The dot joins the age to the count before it: a pull of 12 records made 5 minutes ago
        // gives "· 5m ago", a push just "5m ago".
        return pull && entry.recordCount > 0 ? QStringLiteral("· ") + age : age;
    }
    case StatusLabelRole:
        return lookOf(entry.status, texts).label;
    case StatusHueRole:
        // Passed as an int, so the reader of this role casts it back to Hue.
        return int(lookOf(entry.status, texts).hue);
    case IsFailedRole:
        return failed;
    case ErrorTextRole:
    case Qt::ToolTipRole:
        // The tooltip shares this text. An entry that has not failed gives none, even if it
        // carries an error message.
        return failed && entry.errorMessage
                   ? friendlySyncError(*entry.errorMessage, arabic, entry.failedForGood)
                   : QString();
    case RetriesTextRole:
        // Checked first, so a change that will not be sent again says so instead of showing a
        // retry count.
        if (failed && entry.failedForGood)
            return texts.failedForGood;
        if (!failed || !entry.errorMessage || entry.retryCount <= 0)
            return QString();
        // With 3 retries and a limit of 10, the text's two places get 3 and 10.
        return texts.retries.arg(entry.retryCount).arg(SyncQueueDao::maxRetries);
    case CanRetryRole:
        // Retry needs the local id to name the change, so a failed entry without one does not
        // offer it.
        return m_showRetry && failed && entry.localEntityId.has_value();
    default:
        return {};
    }
}
