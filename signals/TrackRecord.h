#pragma once

// How a network's signals have fared, from an instrument's statistics rows
// (StatisticsRows.h): its signal periods with their results, the current period, the
// results of the earlier periods in its direction and the drawdowns of the net profit. The
// signal board and qrx-report sum an instrument up with trackRecord; the track record
// window's periods and drawdowns (marketsession/InstrumentRecord.h) are signalPeriods and
// netProfitDrawdowns of the same rows, so that the two never disagree.

#include "signals/SignalPanel.h"
#include "signals/StatisticsRows.h"

#include <QDate>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace qrx {

/// The net profit as of each of `rows` (oldest first): its NetProfit, or for a row without
/// one the net profit as of the row before it (no change that day), 0 before the first row
/// that has one.
std::vector<double> netProfitAsOf(std::span<const StatisticsRow> rows);

/// A run of consecutive rows with one signal direction.
struct SignalPeriod {
    SignalDirection direction = SignalDirection::Sell;
    std::size_t firstRow = 0;
    std::size_t lastRow = 0;
    /// The net profit as of its last row less that as of the row before its first (0
    /// before the first row).
    double result = 0;
};

/// The periods of `rows` (oldest first), oldest first: the last is the current period,
/// still open, which begins where the signal the newest row gives began. `netProfit` is
/// netProfitAsOf(rows).
std::vector<SignalPeriod> signalPeriods(std::span<const StatisticsRow> rows,
                                        std::span<const double> netProfit);

/// The falls of NetProfit below its running peak. A row without a NetProfit is passed over:
/// it is neither a peak nor a trough, and the running peak starts at the first row that
/// has one.
struct NetProfitDrawdowns {
    /// Per row: its NetProfit less the running peak (0 or less); NaN for a row without one.
    std::vector<double> belowPeak;
    struct Deepest {
        double depth = 0; ///< > 0
        std::size_t peakRow = 0;
        std::size_t troughRow = 0;              ///< the first row at that depth
        std::optional<std::size_t> recoveryRow; ///< the first one after it back at the peak
    };
    std::optional<Deepest> deepest; ///< nothing when NetProfit never falls
    double current = 0;             ///< the highest NetProfit less the newest one, >= 0
};

NetProfitDrawdowns netProfitDrawdowns(std::span<const StatisticsRow> rows);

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
    double maxDrawdown = 0;     ///< the deepest drawdown's depth, 0 when it never falls
    double currentDrawdown = 0; ///< highest NetProfit minus the newest one, >= 0
    PeriodRecord record;
};

/// The figures of rows given oldest first (signalPeriods, netProfitDrawdowns), or nothing
/// when there are none. A row without a NetProfit keeps its place in its period: the signal
/// panel reads its Sign all the same.
std::optional<TrackRecord> trackRecord(std::span<const StatisticsRow> rows);

} // namespace qrx
