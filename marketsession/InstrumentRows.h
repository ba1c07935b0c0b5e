#pragma once

// What the signal board's figures and the track record both take from an instrument bound
// in a market session, as its market window binds it: its statistics rows, read once per
// binding (signals/StatisticsRows.h), and its name.

#include "core/InstrumentCatalogue.h"
#include "signals/StatisticsRows.h"

#include <QString>
#include <memory>

namespace qrx {

class ForecastSession;
class MarketSession;

/// Instrument `id` of the catalogue, to be read on `session`. Throws std::invalid_argument
/// for an id outside 1 to 24, DbError when no file is open (`session` is null).
Instrument instrumentToRead(const std::shared_ptr<const ForecastSession>& session, qint16 id);

/// The rows `market`'s statistics source holds once bound to an instrument; none when it
/// holds no result set. Throws DbError as readStatisticsRows does.
StatisticsRows boundStatisticsRows(const MarketSession& market);

/// IDname's Name of instrument `id` (a seek on the session's index), empty when the id has
/// no row or a Null Name.
QString instrumentName(const ForecastSession& session, qint16 id);

} // namespace qrx
