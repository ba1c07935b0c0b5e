#include "marketsession/InstrumentRows.h"

#include "core/DbError.h"
#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "forecast/Recordset.h"
#include "marketsession/MarketSession.h"

#include <stdexcept>

namespace qrx {

Instrument instrumentToRead(const std::shared_ptr<const ForecastSession>& session, qint16 id) {
    const auto instrument = instrumentById(id);
    if (!instrument)
        throw std::invalid_argument("instrument id outside 1 to 24");
    if (!session)
        throw DbError(QStringLiteral("No forecast file is open."));
    return *instrument;
}

StatisticsRows boundStatisticsRows(const MarketSession& market) {
    const Recordset* statistics = market.statisticsSource().recordset();
    return statistics ? readStatisticsRows(*statistics->rows()) : StatisticsRows();
}

QString instrumentName(const ForecastSession& session, qint16 id) {
    Recordset& names = session.names();
    names.seek(QStringLiteral("="), id);
    if (names.noMatch() || !names.hasCurrentRow())
        return QString();
    const Value name = names.value(QStringLiteral("Name"));
    return name.isNull() ? QString() : name.toText();
}

} // namespace qrx
