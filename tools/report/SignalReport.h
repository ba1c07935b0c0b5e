#pragma once

// The signal report: for each instrument, the texts its market window shows in the
// signal frame, the advice grid's caption, the stop-level frame and its four lines,
// produced by the window's own signal panel routine against a text-collecting view.

#include "forecast/ForecastSession.h"
#include "signals/SignalPanelRoutine.h"
#include "signals/SignalPanelTextView.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <vector>

namespace qrxreport {

struct InstrumentReport {
    qint16 id = 0;
    QString name;       ///< IDname's Name, empty when the id has no row or a Null name
    QString newestDate; ///< the newest row's Date in the short date form, or empty
    qrx::SignalPanelOutcome outcome = qrx::SignalPanelOutcome::NoStatisticsRow;
    qrx::SignalPanelTextView panel;
};

/// Binds instrument `id` (1 to 24) in a market session on the forecast session opened from
/// `path`, as its market window does, then runs the signal panel routine of the
/// instrument's window. Throws qrx::DbError when a query fails.
InstrumentReport reportInstrument(const std::shared_ptr<const qrx::ForecastSession>& session,
                                  const QString& path, qint16 id, const QLocale& locale);

/// "ok", "no-rows" or "incomplete-row".
QString statusText(qrx::SignalPanelOutcome outcome);

/// One block per instrument: "key: value" lines in a fixed order (id, name, date, status,
/// colour, signal, next, period, line0 to line3), a blank line after each block. A value
/// is everything after the first ": ", trailing blanks included.
QString blockText(const std::vector<InstrumentReport>& reports);

/// A header line with the same keys, then one line per instrument, fields separated by
/// tabs. Tabs and line breaks inside a value become blanks.
QString tsvText(const std::vector<InstrumentReport>& reports);

} // namespace qrxreport
