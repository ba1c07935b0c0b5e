/*
 * Builds column lists for two grids: statistics columns share field names and alignment across
 * markets but take their number formats from the market's spec.
 */
#include "market/GridLayouts.h"

#include "market/MarketWindowSpec.h"

namespace qrx {

std::vector<GridTableModel::Column> statisticsGridColumns(MarketKind kind) {
    const MarketWindowSpec& spec = marketWindowSpec(kind);
    std::vector<GridTableModel::Column> columns;
    for (int c = 0; c < kStatisticsColumnCount; ++c) {
        const QString field = QString::fromLatin1(statisticsDataFields()[c]);
        const Qt::Alignment horizontal =
            statisticsColumnLeftAligned(c) ? Qt::AlignLeft : Qt::AlignRight;
        // The field name fills both of the first two members.
        columns.push_back({field, field, spec.statisticsFormats[c], horizontal | Qt::AlignVCenter});
    }
    return columns;
}

std::vector<GridTableModel::Column> adviceGridColumns() {
    // Fixes the number of columns, leaving their members at defaults.
    return {GridTableModel::Column{}, GridTableModel::Column{}};
}

} // namespace qrx
