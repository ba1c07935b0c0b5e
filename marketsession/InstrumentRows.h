#pragma once

// What the signal board's figures and the track record both take from an instrument bound
// in a market session, as its market window binds it: its statistics rows, read once per
// binding (signals/StatisticsRows.h), and its name.

#include "signals/StatisticsRows.h"

#include <QString>

namespace qrx {

class ForecastSession;
class MarketSession;

/// The rows `market`'s statistics source holds once bound to an instrument; none when it
/// holds no result set. Throws DbError as readStatisticsRows does.
StatisticsRows boundStatisticsRows(const MarketSession& market);

/// IDname's Name of instrument `id` (a seek on the session's index), empty when the id has
/// no row or a Null Name.
QString instrumentName(const ForecastSession& session, qint16 id);

} // namespace qrx
