#pragma once

namespace qrx {

class ForecastSession;

/// Runs once each query that the views make of a forecast file, for the catalogue's first
/// instrument: its statistics (every column a grid shows or a chart draws), its advice and
/// its newest rows for the stop levels. They differ between instruments in the id alone, so
/// a file whose tables can't answer them (a column missing, say) is found here, before any
/// view shows it. Reads the whole file first. Throws DbError naming the file and the query
/// that failed.
void checkViewQueries(const ForecastSession& session);

} // namespace qrx
