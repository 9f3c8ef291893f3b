#pragma once

#include "core/data/list_filter.h"
#include "features/finance/data/fixed_asset.h"

// The fixed-asset screen's status filter (none for all), kept by the feature
// while the application runs.
using AssetListState = StatusSearchFilter<AssetStatus>;
