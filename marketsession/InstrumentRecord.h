#pragma once

// An instrument's track record as strategy reports show it: every signal period with its
// result, run-up and drawdown inside it; the net profit against holding the instrument and
// the drawdown below its running peak, row by row; the result of each calendar month; and
// the figures that sum the periods up. Computed once from the statistics rows, without
// windows; the track record window and qrx-report show the same numbers.

#include "signals/SignalPanel.h"

#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace qrx {

class ForecastSession;
class RowSource;

/// One statistics row of the record: one with a Date and a NetProfit.
struct RecordRow {
    QDate date;
    double netProfit = 0;
    std::optional<double> close;       ///< nothing where Close is Null or not a number
    std::optional<double> dailyProfit; ///< nothing where DailyProfit is Null
    SignalDirection direction = SignalDirection::Sell; ///< as the signal panel judges Sign
};

/// How many statistics rows were read, and what those that count lacked.
struct RecordGaps {
    int rowsRead = 0;
    int withoutDate = 0;      ///< left out
    int withoutNetProfit = 0; ///< left out
    int withoutSign = 0;      ///< counted as SELL, as the signal panel counts them
    int withoutClose = 0;     ///< no point of holding the instrument
};

/// A run of consecutive rows with one signal direction.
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
    /// NetProfit at its last row less NetProfit at the row before its first (0 before the
    /// first row).
    double result = 0;
    std::optional<double> resultPercent; ///< of closeBefore; nothing when that is 0 or missing
    double best = 0;         ///< highest NetProfit inside it less where it began (run-up)
    double worst = 0;        ///< lowest NetProfit inside it less where it began (drawdown)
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
    double netResult = 0;                  ///< NetProfit of the newest row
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
    double currentDrawdown = 0;
};

struct InstrumentRecord {
    qint16 id = 0;
    QString name; ///< IDname's Name, empty when missing
    RecordGaps gaps;
    std::vector<RecordRow> rows; ///< oldest first
    /// Per row: the change of Close since the first row with a Close (NaN where a row has
    /// none), and how far NetProfit is below its running peak (0 or less).
    std::vector<double> holding;
    std::vector<double> drawdown;
    std::vector<RecordPeriod> periods;
    std::vector<RecordYear> years; ///< oldest first
    RecordFigures figures;
};

/// The record's rows of a statistics result (columns Date, Close, Sign, DailyProfit and
/// NetProfit, in any case), in their order, counting the gaps. Throws DbError naming the
/// column and the row when a column is missing, a Date is no date, or a NetProfit is not a
/// finite number.
std::vector<RecordRow> recordRows(const RowSource& rows, RecordGaps& gaps);

/// The record of rows given oldest first.
InstrumentRecord instrumentRecord(std::vector<RecordRow> rows, RecordGaps gaps = {});

/// Instrument `id`'s record from the statistics rows its market window reads on `session`
/// (opened from `path`). Throws DbError when the query fails or a row can't be read,
/// std::invalid_argument for an id outside 1 to 24.
InstrumentRecord instrumentRecord(const std::shared_ptr<const ForecastSession>& session,
                                  const QString& path, qint16 id);

/// What the record lacks, in sentences: no rows, rows left out or without a Close or Sign,
/// a single period, a drawdown not recovered. Empty when nothing is missing.
QStringList recordNotes(const InstrumentRecord& record);

} // namespace qrx
