#pragma once

#include "core/db/text_search.h"

// The trigram index of the order lines' product names, behind the order
// list's product-name search (part of the application's schema, with the
// indexes of AppDatabase::allSearchIndexes()). It names the few lines that
// hold a rare text, or none, at once, where a walk through the orders would
// ask every line.
const TextSearchIndex& orderLineSearch();

// The lines' distinct product names with how many lines hold each: a search
// too short for the index above asks these first, and a text none of them
// holds needs no walk through the orders.
const TextTally& orderLineNames();
