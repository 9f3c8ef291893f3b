#pragma once

#include <memory>

class Database;
class PosProductFilter;
class ProductLookup;
class ProductListNotifier;

// The products of the point-of-sale grid: a list that follows the database
// (see ProductListNotifier) over the repository's pages, loaded from the
// first row now and whenever the filter's query changes; the changes of one
// chip tap or search make one load.
std::unique_ptr<ProductListNotifier> makePosProductList(ProductLookup& repository,
                                                        PosProductFilter& filter, Database& db);
