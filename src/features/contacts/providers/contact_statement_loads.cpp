#include "features/contacts/providers/contact_statement_loads.h"

#include "core/utils/log_categories.h"

#include <exception>

namespace {

QString messageOf(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

} // namespace

QCoro::Task<ContactBalanceSummary> loadContactBalance(ContactStatementRepository& repository,
                                                      QString contactId) {
    // A receipt saved here, or its approval, that the server has not had yet
    // is in the local statement only: the server's figure would be the one
    // before it.
    auto checking = repository.hasVoucherChangesOut(contactId);
    const bool changesOut = co_await std::move(checking);
    if (changesOut) {
        auto local = repository.getBalance(contactId);
        co_return co_await std::move(local);
    }
    std::optional<ContactBalanceSummary> fromServer;
    try {
        auto request = repository.getStatementFromApi(contactId);
        const ContactStatementResult result = co_await std::move(request);
        auto reading = repository.moneyPlaces();
        const int places = co_await std::move(reading);
        // An answer without lines counted none of the contact's vouchers: its
        // 0 is no balance, and the stored one then stands.
        fromServer =
            ContactBalanceSummary{result.closingBalance, places, !result.entries.isEmpty()};
    } catch (const std::exception& error) {
        qCDebug(lcApi) << "contact balance from the local vouchers:" << messageOf(error);
    }
    if (fromServer)
        co_return *fromServer;
    auto local = repository.getBalance(contactId);
    co_return co_await std::move(local);
}

QCoro::Task<QList<StatementEntry>> loadContactStatement(ContactStatementRepository& repository,
                                                        QString contactId,
                                                        std::optional<StatementDateRange> range) {
    const std::optional<QDate> from = range ? std::optional(range->start) : std::nullopt;
    const std::optional<QDate> to = range ? std::optional(range->end) : std::nullopt;
    auto local = repository.getStatement(contactId, from, to);
    QList<StatementEntry> entries = co_await std::move(local);
    if (!entries.isEmpty())
        co_return entries;
    try {
        auto request = repository.getStatementFromApi(contactId, from, to);
        const ContactStatementResult result = co_await std::move(request);
        entries = result.entries;
    } catch (const std::exception& error) {
        qCDebug(lcApi) << "contact statement unavailable from the server:" << messageOf(error);
    }
    co_return entries;
}
