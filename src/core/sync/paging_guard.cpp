/*
 * Holds the state of one paged pull: the last accepted ids and a page limit fixed once, neither
 * ever reset, so each pull needs its own instance.
 */
#include "core/sync/paging_guard.h"
#include "core/utils/log_categories.h"

#include <QDebug>

#include <algorithm>

PagingGuard::PagingGuard(QString kind, int pageSize, int pageBound)
    : m_kind(std::move(kind))
    , m_pageSize(pageSize)
    , m_pageBound(pageBound) {}

bool PagingGuard::acceptPage(int page, const QStringList& ids) {
    // Empty pages pass even when repeated; only the page bound ends a run of them.
    if (page > 1 && !ids.isEmpty() && ids == m_previousIds) {
        qCWarning(lcSync).noquote()
            << QStringLiteral("DataSync: %1 paging stopped: page %2 repeats the "
                              "ids of page %3; removal and pull time skipped")
                   .arg(m_kind)
                   .arg(page)
                   .arg(page - 1);
        return false;
    }
    m_previousIds = ids;
    return true;
}

bool PagingGuard::mayRequestNextPage(int page, std::optional<qint64> total, qsizetype received) {
    if (total && !m_totalBound) {
        // The lower limit of 1 prevents division by zero on an empty page; std::clamp needs
        // m_pageSize to be at least 1.
        const qint64 perPage = std::clamp<qint64>(received, 1, m_pageSize);
        // Rounds up: total 450 with 100 received gives 5 + 2 = 7, so page 7 is the last one
        // requested.
        m_totalBound = (qMax<qint64>(*total, 0) + perPage - 1) / perPage + 2;
    }
    const qint64 bound = m_totalBound ? qMin<qint64>(*m_totalBound, m_pageBound) : m_pageBound;
    if (page < bound)
        return true;
    qCWarning(lcSync).noquote() << QStringLiteral(
                                       "DataSync: %1 paging stopped after %2 pages (bound "
                                       "%3); removal and pull time skipped")
                                       .arg(m_kind)
                                       .arg(page)
                                       .arg(bound);
    return false;
}
