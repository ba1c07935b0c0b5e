#pragma once

// The signal report: for each instrument, the texts its market window shows in the
// signal frame, the advice grid's caption, the stop-level frame and its four lines,
// with the levels behind those lines and the track record of the window's rows
// (qrx::instrumentFigures), written as blocks or tab-separated lines.

#include "forecast/ForecastSession.h"
#include "marketsession/InstrumentFigures.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace qrxreport {

/// An instrument's figures; the report and the program's signal board share them.
using InstrumentReport = qrx::InstrumentFigures;

/// The figures of instrument `id` (1 to 24), as qrx::instrumentFigures reads them.
InstrumentReport reportInstrument(const std::shared_ptr<const qrx::ForecastSession>& session,
                                  const QString& path, qint16 id, const QLocale& locale);

/// "ok", "no-rows" or "incomplete-row".
QString statusText(qrx::SignalPanelOutcome outcome);

/// The text with tabs and line breaks made blanks, for one-line output.
QString oneLineText(QString value);

/// The display name: IDname's Name, or the catalogue's caption when it has none.
QString displayName(const InstrumentReport& report);

using qrx::onlyStopProfit;

/// One block per instrument: "key: value" lines in a fixed order (id, name, date, status,
/// colour, signal, next, period, line0 to line3), a blank line after each block. A value
/// is everything after the first ": ", trailing blanks included.
QString blockText(const std::vector<InstrumentReport>& reports);

/// A header line with the same keys, then one line per instrument, fields separated by
/// tabs. Tabs and line breaks inside a value become blanks.
QString tsvText(const std::vector<InstrumentReport>& reports);

} // namespace qrxreport
