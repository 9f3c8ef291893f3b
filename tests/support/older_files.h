#pragma once

#include <QString>

// Files as an older version of the application left them.

// A data file at `path` holding the product "p1" ("Green tea") and copies of
// it "p2" to "p<lastNumber>" named "Item <n>" with the code "C<n>", made
// before the product search index existed (without its table and triggers),
// or, with `triggersOnly`, having lost only the index's triggers.
void makeFileWithoutProductSearch(const QString& path, int lastNumber, bool triggersOnly = false);
