/*
 * Builds the column layouts that the two market grids start from, one out of the shared column
 * table and one out of blank placeholders.
 */
#include "marketsession/GridLayouts.h"

#include "core/StatisticsColumns.h"

namespace qrx {

std::vector<GridTableModel::Column> statisticsGridColumns(MarketKind kind) {
    std::vector<GridTableModel::Column> columns;
    for (int c = 0; c < kStatisticsColumnCount; ++c) {
        const StatisticsColumn& column = statisticsColumns()[std::size_t(c)];
        const QString field = QString::fromLatin1(column.dataField);
        const Qt::Alignment horizontal = column.leftAligned ? Qt::AlignLeft : Qt::AlignRight;
        // The data field serves as both field and caption.
        columns.push_back(
            {field, field, statisticsNumberFormat(c, kind), horizontal | Qt::AlignVCenter});
    }
    return columns;
}

std::vector<GridTableModel::Column> adviceGridColumns() {
    // Blank fields make GridTableModel::usesResultColumns return true.
    return {GridTableModel::Column{}, GridTableModel::Column{}};
}

} // namespace qrx
