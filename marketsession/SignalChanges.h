#pragma once

// What changed between the forecast file the program showed and the one that replaced it:
// for each instrument, whether its signal turned, whether a new signal period began, and
// whether the newest close reached a stop level that the file before gave for its period.
// The signal board, the status bar, the desktop notification and qrx-report all tell the
// changes worked out here, so they never disagree.

#include "signals/SignalPanel.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace qrx {

struct BoardInstrument;

/// A stop level of the file before that the newest close of the file now shown reached.
enum class StopReached { None, StopProfit, StopLoss };

/// How one instrument's signal changed from the file before to the file now shown.
struct SignalChange {
    qint16 id = 0;
    std::optional<SignalDirection> before; ///< the signal the file before showed, if any
    std::optional<SignalDirection> after;  ///< the signal shown now, if any
    /// A period in the direction shown now began after the period the file before showed
    /// (with a turn always; without one, the signal turned and back between the files).
    bool newPeriod = false;
    StopReached stopReached = StopReached::None;

    bool flipped() const { return before && after && *before != *after; }
    bool operator==(const SignalChange&) const = default;
};

/// The instruments whose signal changed from `before` to `after` (both as readBoard gives
/// them), in id order. An instrument with a signal in one file only changed (it has a
/// signal now, or none any more); one that couldn't be read in either file is left out,
/// since nothing is known of how it changed.
///
/// The stop levels are those of the file before, for its direction, and only a newest
/// close dated after the file before's newest row can reach them; they are compared as
/// the stop lines read them: for BUY the stop profit is reached by a close at or above it and the
/// stop loss by one at or below it, for SELL the other way round; a close reaching the
/// stop profit is not also said to reach the stop loss.
std::vector<SignalChange> compareBoards(const std::vector<BoardInstrument>& before,
                                        const std::vector<BoardInstrument>& after);

/// Without a file before to compare with (the program's first file): the instruments
/// whose current signal period began on `newestDate`, the file's newest forecast date,
/// each marked as a new signal.
std::vector<SignalChange> signalsNewOn(const std::vector<BoardInstrument>& board,
                                       const QDate& newestDate);

/// The instrument's name as its market window's toolbar gives it ("DAX 40", "Coca Cola").
QString changedInstrumentName(qint16 id);

/// The change as the board's Change column says it: "BUY → SELL", "new BUY", "new SELL
/// period" (the same direction again), "BUY → no signal", "stop profit reached", "stop
/// loss reached", joined by ", " where more than one holds.
QString changeText(const SignalChange& change);

/// How many signals changed: "3 signals changed", "1 signal changed", "No signals changed".
QString changesCount(const std::vector<SignalChange>& changes);

/// The status bar's sentence: "3 signals changed: DAX 40 SELL, Coca Cola BUY, Microsoft
/// stop loss reached", each instrument with its signal now (and the stop reached in
/// brackets after a new signal), or "No signals changed." when none did.
QString changesSentence(const std::vector<SignalChange>& changes);

/// One line per instrument that changed: "DAX 40: BUY → SELL".
QStringList changeLines(const std::vector<SignalChange>& changes);

} // namespace qrx
