#pragma once

#include "core/InstrumentCatalogue.h"

#include <QLocale>

namespace qrx {

class DataSource;
class Database;
class SignalPanelView;

/// How far the signal panel got.
enum class SignalPanelOutcome {
    Shown,           ///< every step ran
    NoStatisticsRow, ///< Data1 has no rows (or no result set): nothing was written
    IncompleteRow,   ///< the newest row lacks Date, Close or Sign: nothing was written
};

/// ShowSignalPanel, the last step of a market window's refresh cycle. `data1` is the
/// window's statistics source, already bound to instrument `id` (oldest row first);
/// `session` the forecast session's database, on which the stop levels run their query;
/// `window` the kind of the window that shows it.
///
/// In order: moves Data1 to its last row (the newest Date) and reads its Date, Close and
/// Sign; writes Frame1's colour and caption, the advice grid's caption and the period
/// caption; lays out the grids (every statistics column 1000 twips; "###0.0000" on the
/// four-decimal columns of Nyse1 and Nasdaq1; PosTrdRatio 1200, as the statistics column
/// table says; advice column 0 3900; advice rows 250); writes the stop-level lines
/// (showStopLevels); then shows the statistics grid, processes pending events, shows the advice
/// grid, draws the chart, processes pending events and shows the stop-level frame.
///
/// When Data1 has no row, or the newest row has no Date, Close or Sign, no call at all
/// is made on the view: the window stays as ResetView left it (hidden grids, blank
/// chart, empty captions), and the outcome says why. Data1 is left on its last row.
/// Throws DbError when the stop levels' query fails, after the captions and the layout
/// were written.
SignalPanelOutcome showSignalPanel(DataSource& data1, const Database& session, qint16 id,
                                   MarketKind window, const QLocale& locale, SignalPanelView& view);

} // namespace qrx
