#pragma once

#include "core/InstrumentCatalogue.h"
#include "marketsession/GridTableModel.h"

#include <vector>

namespace qrx {

/// The statistics grid's stored columns in a market window: each column's caption is
/// its data field, Sign left-aligned and the rest right-aligned, in the window's formats.
std::vector<GridTableModel::Column> statisticsGridColumns(MarketKind kind);

/// The advice grid's stored columns: two placeholders naming no data field, so the grid
/// shows the advice query's own column.
std::vector<GridTableModel::Column> adviceGridColumns();

} // namespace qrx
