#pragma once

// An instrument's track record as strategy reports show it: every signal period with its
// result, run-up and drawdown inside it; the net profit against holding the instrument and
// the drawdown below its running peak, row by row; the result of each calendar month; and
// the figures that sum the periods up. Computed once from the statistics rows, without
// windows; the track record window and qrx-report show the same numbers.
//
// The rows are those the signal board sums up (signals/StatisticsRows.h), and the periods
// and drawdowns are signalPeriods and netProfitDrawdowns of them (signals/TrackRecord.h):
// the open period is the board's current one (its first date the board's Since, its
// trading days the board's Age), and the closed periods in its direction are the board's
// Periods, Profitable and Mean result. A row without a NetProfit keeps its place in its
// period and counts as no change of the net profit that day (a period's result, best and
// worst, the net result); nothing shows a net profit of its own for it: the net profit and
// drawdown curves have no point there, no peak or trough of a drawdown is taken there, and
// a note says how many rows lack one. Its Close and DailyProfit count as any row's.

#include "signals/SignalPanel.h"
#include "signals/StatisticsRows.h"

#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace qrx {

class ForecastSession;

/// A run of consecutive rows with one signal direction (signalPeriods).
struct RecordPeriod {
    SignalDirection direction = SignalDirection::Sell;
    int firstRow = 0; ///< index in InstrumentRecord::rows
    int lastRow = 0;
    QDate first;
    QDate last;
    int tradingDays = 0; ///< its rows
    /// The close it began at: that of the row before its first (the first period's own
    /// first row), and the close of its last row.
    std::optional<double> closeBefore;
    std::optional<double> closeAtEnd;
    /// The net profit as of its last row less that as of the row before its first (0 before
    /// the first row; see netProfitAsOf: a row without a NetProfit is no change).
    double result = 0;
    std::optional<double> resultPercent; ///< of closeBefore; nothing when that is 0 or missing
    /// The highest and lowest net profit as of its rows, less where it began (run-up and
    /// drawdown inside it); a row without a NetProfit stands where the row before left it.
    double best = 0;
    double worst = 0;
    double runningTotal = 0; ///< the results of this and every earlier period
    bool open = false;       ///< the newest period, still running
};

/// One calendar year's months: the sum of DailyProfit of each month's rows.
struct RecordYear {
    int year = 0;
    std::array<std::optional<double>, 12> months{}; ///< nothing for a month without rows
    double total = 0;
};

/// The deepest fall of NetProfit below its running peak.
struct RecordDrawdown {
    double depth = 0;
    QDate peak;
    QDate trough;
    std::optional<int> recoveryDays; ///< trading days from the trough back to the peak
};

/// The closed periods summed up (the open one's result is not final), and the curve's
/// drawdowns.
struct RecordFigures {
    double netResult = 0;                  ///< the net profit as of the newest row
    std::optional<double> holding;         ///< the change of Close over the same rows
    int periods = 0;                       ///< closed periods
    int profitable = 0;                    ///< of those, with a result above 0
    std::optional<double> profitableShare; ///< in percent
    std::optional<double> profitFactor;    ///< winning results over losing ones
    std::optional<double> meanWin;
    std::optional<double> meanLoss;
    std::optional<double> expectancy; ///< mean result per closed period
    int longestWinningStreak = 0;
    int longestLosingStreak = 0;
    std::optional<RecordDrawdown> deepestDrawdown; ///< nothing when NetProfit never falls
    double currentDrawdown = 0; ///< the highest NetProfit less the newest one, >= 0
};

struct InstrumentRecord {
    qint16 id = 0;
    QString name; ///< IDname's Name, empty when missing
    StatisticsGaps gaps;
    std::vector<StatisticsRow> rows; ///< every row with a Date, oldest first
    /// Per row: the change of Close since the first row with a Close (NaN where a row has
    /// none), and how far NetProfit is below its running peak (0 or less; NaN where a row
    /// has no NetProfit, as the net profit curve has no point there).
    std::vector<double> holding;
    std::vector<double> drawdown;
    std::vector<RecordPeriod> periods;
    std::vector<RecordYear> years; ///< oldest first
    RecordFigures figures;
};

/// The record of rows read oldest first (readStatisticsRows), of instrument `id` named
/// `name`.
InstrumentRecord instrumentRecord(StatisticsRows rows, qint16 id = 0, QString name = QString());

/// Instrument `id`'s record from the statistics rows its market window reads on `session`
/// (opened from `path`). Throws DbError when the query fails or a row can't be read,
/// std::invalid_argument for an id outside 1 to 24.
InstrumentRecord instrumentRecord(const std::shared_ptr<const ForecastSession>& session,
                                  const QString& path, qint16 id);

/// What the record lacks, in sentences: no rows, rows left out, rows without a NetProfit, a
/// Close or a Sign, a single period, a drawdown not recovered. Empty when nothing is missing.
QStringList recordNotes(const InstrumentRecord& record);

} // namespace qrx
