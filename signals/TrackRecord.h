#pragma once

// How a network's signals have fared, from the statistics rows a market window reads:
// the current signal period, the results of the earlier periods in its direction and
// the drawdowns of the net profit. For the report and anything else that sums up an
// instrument without a window.

#include "signals/SignalPanel.h"

#include <QDate>
#include <optional>
#include <span>
#include <vector>

namespace qrx {

class RowSource;

/// One statistics row as the figures use it.
struct TrackRow {
    QDate date;
    std::optional<double> netProfit;                   ///< nothing for a Null NetProfit
    SignalDirection direction = SignalDirection::Sell; ///< as the signal panel judges Sign
};

/// The earlier periods in the current period's direction.
struct PeriodRecord {
    int periods = 0;
    int profitable = 0;               ///< those whose result is above 0
    std::optional<double> meanResult; ///< nothing when there is no such period
};

struct TrackRecord {
    SignalDirection direction = SignalDirection::Sell; ///< that of the current period
    QDate since;                                       ///< the current period's first date
    int ageRows = 0;                                   ///< rows in the current period
    double maxDrawdown = 0;     ///< largest fall of NetProfit from its running peak, >= 0
    double currentDrawdown = 0; ///< highest NetProfit minus the newest one, >= 0
    PeriodRecord record;
};

/// The figures of rows given oldest first, or nothing when there are none.
///
/// A period is a run of consecutive rows with one direction; the current period is the
/// newest run, so it begins where the signal the newest row gives began. A period's result
/// is NetProfit at its last row minus NetProfit at the row just before it (0 before the
/// first row), where a Null NetProfit stands for the one of the row before it: no change.
/// The drawdowns pass over the rows without a NetProfit; the running peak starts at the
/// first row that has one.
std::optional<TrackRecord> trackRecord(std::span<const TrackRow> rows);

/// The rows of a statistics result (columns Date, NetProfit and Sign, in any case), in
/// their order. A row with a Null Date is left out; a Null Sign is SELL. A row with a Null
/// NetProfit stays, for its period: the signal panel reads its Sign all the same. Throws DbError
/// naming the column and the row when a column is missing, a Date is no date or out of range, or a
/// NetProfit is not a finite number.
std::vector<TrackRow> trackRows(const RowSource& rows);

} // namespace qrx
