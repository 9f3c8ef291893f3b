#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Keeps a paged pull from requesting pages for ever. With a known total it
// allows at most ceil(total / n) + 2 pages, n being the records the first
// page with a total brought (a server may send fewer than asked), and the
// total the first one announced; it stops when a page repeats the previous
// page's ids, and after a number of pages far above any real count. Every
// stop is logged; the caller treats the pages as incomplete.
class PagingGuard {
public:
    // 2,000,000 records at 200 a page.
    static constexpr int defaultPageBound = 10000;

    PagingGuard(QString kind, int pageSize, int pageBound = defaultPageBound);

    // Before page `page` is written: false when it holds exactly the ids of
    // the page before it (a server that ignores the page number).
    bool acceptPage(int page, const QStringList& ids);
    // When another page would follow page `page`, which announced `total`
    // and brought `received` records: false when the bound is reached.
    bool mayRequestNextPage(int page, std::optional<qint64> total, qsizetype received);

private:
    QString m_kind;
    int m_pageSize;
    int m_pageBound;
    std::optional<qint64> m_totalBound;
    QStringList m_previousIds;
};
