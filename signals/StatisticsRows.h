#pragma once

// An instrument's statistics rows as its figures read them: the signal board's track
// figures (TrackRecord.h) and the track record window's (marketsession/InstrumentRecord.h)
// both take their rows from this one reading, so that they keep the same rows, judge each
// column alike and split the periods at the same rows.

#include "signals/SignalPanel.h"

#include <QDate>
#include <optional>
#include <vector>

namespace qrx {

class RowSource;

/// One statistics row with a Date.
struct StatisticsRow {
    QDate date;
    std::optional<double> close;       ///< nothing where Close is Null or not a finite number
    std::optional<double> dailyProfit; ///< nothing where DailyProfit is Null or not finite
    /// Nothing for a Null NetProfit: the row keeps its place in its period, and the net
    /// profit stands where the row before left it (netProfitAsOf in TrackRecord.h).
    std::optional<double> netProfit;
    SignalDirection direction = SignalDirection::Sell; ///< as the signal panel judges Sign
};

/// How many rows were read, and what they lacked.
struct StatisticsGaps {
    int rowsRead = 0;
    int withoutDate = 0;      ///< left out
    int withoutNetProfit = 0; ///< kept: no change of the net profit counted on their days
    int withoutSign = 0;      ///< kept, counted as SELL, as the signal panel counts them
    int withoutClose = 0;     ///< kept
};

struct StatisticsRows {
    std::vector<StatisticsRow> rows; ///< in the result's order: oldest first
    StatisticsGaps gaps;
};

/// The rows of a statistics result (columns Date, Close, Sign, DailyProfit and NetProfit,
/// in any case), in their order, counting what they lack. A row with a Null Date is left
/// out; a Null or empty Sign is SELL. Throws DbError naming the column and the row when a
/// column is missing, a Date is no date or out of range, or a NetProfit is not a finite
/// number (a text that reads as a number counts).
StatisticsRows readStatisticsRows(const RowSource& rows);

} // namespace qrx
