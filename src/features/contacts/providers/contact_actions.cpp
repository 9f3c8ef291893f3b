/*
 * Awaits the repository's removal and turns its exceptions into an outcome. The outcome starts out
 * as deleted, so a removal that returns normally needs no further assignment.
 */
#include "features/contacts/providers/contact_actions.h"

#include "core/utils/log_categories.h"

// The id is taken by value so that the coroutine keeps its own copy across the await; the
// repository is a reference and must outlive the task.
QCoro::Task<ContactDeleteOutcome> deleteContact(ContactRepository& repository, QString id) {
    ContactDeleteOutcome outcome;
    try {
        auto removing = repository.remove(id);
        co_await std::move(removing);
    } catch (const ContactBeingSyncedError&) {
        // The kind alone tells this case: error stays empty and nothing is logged.
        outcome.kind = ContactDeleteOutcome::Kind::beingSynced;
    } catch (const std::exception& error) {
        qCWarning(lcDb) << "contact delete failed:" << error.what();
        outcome = {ContactDeleteOutcome::Kind::failed, QString::fromUtf8(error.what())};
    }
    co_return outcome;
}
