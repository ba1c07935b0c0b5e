#include "marketsession/InstrumentRows.h"

#include "forecast/DataSource.h"
#include "forecast/ForecastSession.h"
#include "forecast/Recordset.h"
#include "marketsession/MarketSession.h"

namespace qrx {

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
