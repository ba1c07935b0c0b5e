#pragma once

// The figures of one instrument that a trader following all the networks looks at: the
// signal its market window shows, how long it has stood, the stop levels and how this
// network's signals have fared. qrx-report prints them; the signal board shows them.
// Both take them from here, so the two never disagree.

#include "core/InstrumentCatalogue.h"
#include "signals/SignalPanelRoutine.h"
#include "signals/SignalPanelTextView.h"
#include "signals/StatisticsRows.h"
#include "signals/StopLevels.h"
#include "signals/TrackRecord.h"

#include <QLocale>
#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace qrx {

class ForecastSession;

struct InstrumentFigures {
    qint16 id = 0;
    MarketKind window = MarketKind::Cur;
    QString name;       ///< IDname's Name, empty when the id has no row or a Null name
    QString newestDate; ///< the newest row's Date in the short date form, or empty
    QDate newestDay;    ///< the newest row's Date as a calendar date, or invalid
    SignalPanelOutcome outcome = SignalPanelOutcome::NoStatisticsRow;
    SignalPanelTextView panel;
    /// The signal the window shows; nothing when it shows none (outcome not Shown).
    std::optional<SignalDirection> signal;
    std::optional<double> close; ///< the newest row's Close, when it is a number
    /// The levels behind the stop lines the window writes (see newestStopLevels):
    /// nothing when it writes none.
    std::optional<StopLevels> levels;
    /// The figures of the rows with a Date (see trackRecord); nothing when there are none.
    std::optional<TrackRecord> track;
    /// Those rows' NetProfit over the last kRecentMonths months before the newest row's
    /// date (that day included), oldest first; a row without one is passed over.
    std::vector<double> recentNetProfit;
};

/// How far back recentNetProfit reaches.
inline constexpr int kRecentMonths = 3;

/// One binding of an instrument for all of its figures: the statistics rows read once, and
/// the figures summed up from them. Whoever needs the track record too makes it of the same
/// rows (instrumentRecord of `rows`), so the record's periods are the board's.
struct InstrumentReading {
    InstrumentFigures figures;
    StatisticsRows rows; ///< those figures.track and recentNetProfit were summed from
    /// Why the signal panel or the stop levels could not be worked out, or null. Then
    /// `figures` holds the id, window and name alone; the rows stand all the same.
    std::exception_ptr figuresFailure;
};

/// Binds instrument `id` (1 to 24) in a market session on `session` (opened from `path`),
/// as its market window does, reads the rows that the window's statistics source holds,
/// runs the signal panel routine of the instrument's window and sums the rows up. Throws
/// DbError when the file is not open, a query fails or a row can't be read (see
/// readStatisticsRows), std::invalid_argument for an id outside 1 to 24.
InstrumentReading readInstrument(const std::shared_ptr<const ForecastSession>& session,
                                 const QString& path, qint16 id, const QLocale& locale);

/// The figures of readInstrument; throws its figures' failure as well.
InstrumentFigures instrumentFigures(const std::shared_ptr<const ForecastSession>& session,
                                    const QString& path, qint16 id, const QLocale& locale);

/// True when only the stop profit of `levels` is a level of the row (its line 0 alone).
inline bool onlyStopProfit(const StopLevels& levels) {
    return levels.lines.size() < 4;
}

/// The stop-loss level, when the row has one (see onlyStopProfit).
std::optional<double> stopLossLevel(const InstrumentFigures& figures);
/// The stop-profit level, when the window writes stop lines.
std::optional<double> stopProfitLevel(const InstrumentFigures& figures);

/// The signed distance from the close to a level in percent of the close, or nothing when
/// the close is 0.
std::optional<double> distancePercent(double close, double level);

/// The distance from the close to a level, when both are known.
std::optional<double> distancePercent(std::optional<double> close, std::optional<double> level);

/// A distance in percent with two decimals and its sign ("+0.61%", "-0.58%"; one that rounds
/// to nothing stays unsigned), or an empty text when it is missing.
QString signedPercentText(std::optional<double> percent, const QLocale& locale);

/// The NetProfit of the rows dated within `months` months before the newest one (its date
/// included) that have one, oldest first; rows given oldest first.
std::vector<double> recentNetProfit(const std::vector<StatisticsRow>& rows, int months);

} // namespace qrx
