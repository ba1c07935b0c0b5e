#include "marketsession/GridLayouts.h"

#include "marketsession/MarketWindowTraits.h"

namespace qrx {

std::vector<GridTableModel::Column> statisticsGridColumns(MarketKind kind) {
    const MarketWindowTraits& traits = marketWindowTraits(kind);
    std::vector<GridTableModel::Column> columns;
    for (int c = 0; c < kStatisticsColumnCount; ++c) {
        const QString field = QString::fromLatin1(statisticsDataFields()[c]);
        const Qt::Alignment horizontal =
            statisticsColumnLeftAligned(c) ? Qt::AlignLeft : Qt::AlignRight;
        columns.push_back(
            {field, field, traits.statisticsFormats[c], horizontal | Qt::AlignVCenter});
    }
    return columns;
}

std::vector<GridTableModel::Column> adviceGridColumns() {
    return {GridTableModel::Column{}, GridTableModel::Column{}};
}

} // namespace qrx
