#pragma once

#include "features/contacts/data/contact_statement_repository.h"

// What the contact detail screen shows, with the fallbacks between the
// server's and the local answers.

// The server's closing balance, counted only when the answer has lines; the
// local balance while a change of the contact's vouchers made here is still
// out (the server's would not count it), and on any failure of the server
// (no connection, an error status, a malformed answer).
QCoro::Task<ContactBalanceSummary> loadContactBalance(ContactStatementRepository& repository,
                                                      QString contactId);

// The local lines within the range when there are any; else the server's
// lines; the empty list when the server fails. Only a failing local query
// reaches the caller.
QCoro::Task<QList<StatementEntry>> loadContactStatement(ContactStatementRepository& repository,
                                                        QString contactId,
                                                        std::optional<StatementDateRange> range);
