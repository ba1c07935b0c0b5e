#include "marketsession/ViewQueries.h"

#include "core/InstrumentCatalogue.h"
#include "forecast/ForecastSession.h"
#include "marketsession/InstrumentBinding.h"
#include "signals/StopLevelRoutine.h"

namespace qrx {

void checkViewQueries(const ForecastSession& session) {
    const qint16 id = instruments().front().id;
    const Database& database = *session.database();
    for (const QString& query : {statisticsQuery(id), adviceQuery(id), stopLevelsQuery(id)})
        database.openQuery(query); // its rows are not needed, only that it answers
}

} // namespace qrx
