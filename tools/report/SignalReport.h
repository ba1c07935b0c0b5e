#pragma once

// The signal report: for each instrument, the texts its market window shows in the
// signal frame, the advice grid's caption, the stop-level frame and its four lines,
// produced by the window's own signal panel routine against a text-collecting view,
// with the levels behind those lines and the track record of the window's rows.

#include "forecast/ForecastSession.h"
#include "signals/SignalPanelRoutine.h"
#include "signals/SignalPanelTextView.h"
#include "signals/StopLevels.h"
#include "signals/TrackRecord.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace qrxreport {

struct InstrumentReport {
    qint16 id = 0;
    qrx::MarketKind window = qrx::MarketKind::Cur;
    QString name;       ///< IDname's Name, empty when the id has no row or a Null name
    QString newestDate; ///< the newest row's Date in the short date form, or empty
    qrx::SignalPanelOutcome outcome = qrx::SignalPanelOutcome::NoStatisticsRow;
    qrx::SignalPanelTextView panel;
    /// The signal the window shows; nothing when it shows none (outcome not Shown).
    std::optional<qrx::SignalDirection> signal;
    std::optional<double> close; ///< the newest row's Close, when it is a number
    /// The levels behind the stop lines the window writes (see qrx::newestStopLevels):
    /// nothing when it writes none.
    std::optional<qrx::StopLevels> levels;
    /// The figures of the rows with a Date and a NetProfit; nothing when there are none.
    std::optional<qrx::TrackRecord> track;
};

/// Binds instrument `id` (1 to 24) in a market session on the forecast session opened from
/// `path`, as its market window does, runs the signal panel routine of the instrument's
/// window and sums up the rows that the window's statistics source holds. Throws
/// qrx::DbError when a query fails or a row can't be read (see qrx::trackRows).
InstrumentReport reportInstrument(const std::shared_ptr<const qrx::ForecastSession>& session,
                                  const QString& path, qint16 id, const QLocale& locale);

/// "ok", "no-rows" or "incomplete-row".
QString statusText(qrx::SignalPanelOutcome outcome);

/// The text with tabs and line breaks made blanks, for one-line output.
QString oneLineText(QString value);

/// The display name: IDname's Name, or the catalogue's caption when it has none.
QString displayName(const InstrumentReport& report);

/// True when only the stop profit of `levels` is a level of the row (its line 0 alone).
inline bool onlyStopProfit(const qrx::StopLevels& levels) {
    return levels.lines.size() < 4;
}

/// One block per instrument: "key: value" lines in a fixed order (id, name, date, status,
/// colour, signal, next, period, line0 to line3), a blank line after each block. A value
/// is everything after the first ": ", trailing blanks included.
QString blockText(const std::vector<InstrumentReport>& reports);

/// A header line with the same keys, then one line per instrument, fields separated by
/// tabs. Tabs and line breaks inside a value become blanks.
QString tsvText(const std::vector<InstrumentReport>& reports);

} // namespace qrxreport
