#pragma once

#include <QDate>

class RecordStore;

// Fills an empty store with the demo tenant, a grocery and household shop:
// currencies, units and conversions, brands, a two-level category tree, a few
// hundred products (some with variants, a few services), customers,
// suppliers and employees, a chart of accounts, tax configurations, cost
// centres, fixed assets, subscriptions, and a handful of documents of every
// kind (sales and purchase orders, goods received notes, stock takes,
// returns, vouchers, salaries, attendance and payrolls), named in English and
// Arabic. The content comes from a fixed seed; only the documents' dates
// follow `today`. The records are stamped a day in the past.
void seedDemoTenant(RecordStore& records, const QDate& today);
